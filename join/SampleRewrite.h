#pragma once
// The rewrites applied to the joined data block by block: a generated sine wave (16-bit data
// only), silence, or the samples' absolute values or squares (integer samples of 8 to 32 bits,
// 32- and 64-bit float; other data as 16-bit words).

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/SampleFormat.h"
#include "join/GeneratedBlocks.h"
#include "join/SineKernel.h"

namespace k7 {

struct JoinOptions;
struct WaveHeader;
class FileHandle;
class Toolkit;

struct SineParams {
  double FrequencyHz = 0;
  double LevelDb = 0;
  double StartPhaseDeg = 0;
  double PhaseDifferenceDeg = 0;
};

// Run once per write on the first file, between its fmt chunk and its data: checks 16-bit data
// (for silence alone, any integer or float samples),
// parses and logs the four numbers (a text that is not a number raises PlatformError), refuses
// numbers that give no usable period. Nothing when the write must stop (the box is shown).
// Returns the wave to generate when the sine or silence rewrite is on, an empty wave otherwise.
std::optional<SineWave> PrepareRewrite(const JoinOptions& options, const WaveHeader& header, Toolkit& toolkit);

// Fills the whole frames of `size` bytes from frameIndex on; advances frameIndex per frame.
void FillSineBlock(std::uint8_t* buffer, std::size_t size, const SineWave& wave, std::int64_t& frameIndex);

// In place, over `words` 16-bit little-endian samples.
void AbsoluteBlock(std::uint8_t* buffer, std::size_t words);
void SquareBlock(std::uint8_t* buffer, std::size_t words);

// In place, over the whole samples of `size` bytes in `coding`: absolute values (a float loses
// its sign) or squares with full scale as 1.0 (the largest negative integer as 1.0; a float's
// square as it is). Data of another coding is taken as 16-bit words, as it always was.
void AbsoluteSamples(std::uint8_t* buffer, std::size_t size, const SampleCoding& coding);
void SquareSamples(std::uint8_t* buffer, std::size_t size, const SampleCoding& coding);

// Silence in `coding`: zero bytes, or 0x80 for 8-bit integer samples.
void FillSilence(std::uint8_t* buffer, std::size_t size, const SampleCoding& coding);

// The rewrite's block size for `coding`: 262144 bytes, less what a last partial sample would
// need for 8- to 32-bit integer samples, so that no sample straddles two blocks.
std::size_t RewriteBlockSize(const SampleCoding& coding);

// True when the rewrite generates the data (the sine, silence) rather than reading it.
bool GeneratesData(const JoinOptions& options);

// `size` bytes of generated data as RewriteBlock makes them: the sine, or silence (of 16-bit
// samples as the generator's frames, of any other width in that width).
void GenerateBlock(std::uint8_t* buffer, std::size_t size, const JoinOptions& options, const SineWave& wave,
                   const SampleCoding& coding, std::int64_t& frameIndex);
// How GenerateBlock's bytes follow the frame index: the generator's frames, each advancing it by
// one, or for silence in another width its samples, which leave it as it is.
GeneratedFrames GeneratedFramesOf(const JoinOptions& options, const SineWave& wave, const SampleCoding& coding);

// One block of the join: generated, or read from the source (missing bytes as zeros) and
// transformed or not. `logPending` allows the one "abs" or "power of 2" line, for full blocks
// of the first file only.
void RewriteBlock(std::uint8_t* buffer, std::size_t size, FileHandle& source, const JoinOptions& options,
                  const SineWave& wave, const SampleCoding& coding, std::int64_t& frameIndex,
                  bool fullBlockOfFirstFile, bool& logPending, Toolkit& toolkit);

}  // namespace k7
