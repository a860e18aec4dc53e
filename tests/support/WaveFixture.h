#pragma once
// Wave files built in the test, and a temporary directory to hold them.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace k7::test {

using Bytes = std::vector<std::uint8_t>;

struct Chunk {
  std::string id;  // four characters
  Bytes body;      // an odd body is followed by its pad byte
};

inline constexpr std::uint8_t kPcmGuidTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                                  0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

struct WaveRecipe {
  std::uint16_t formatTag = 1;
  std::uint16_t channels = 2;
  std::uint32_t sampleRate = 44100;
  std::uint16_t bitsPerSample = 16;
  std::uint32_t fmtSize = 16;  // 18 adds cbSize; larger ones pad the body with zeros (64 bytes at most)
  std::uint16_t cbSize = 0;
  std::vector<Chunk> chunksBeforeData;
  Bytes data;
  // An extensible fmt (40 bytes, tag 0xFFFE, cbSize 22) whose sub-format is `subFormat`
  // (1 PCM, 3 float) with the usual GUID; validBits 0 means bitsPerSample.
  bool extensible = false;
  std::uint16_t subFormat = 1;
  std::uint16_t validBits = 0;
  std::uint32_t channelMask = 0x3;
  std::vector<Chunk> chunksBeforeFmt;  // after "WAVE" (after the ds64 chunk of RF64)
  // "RF64": both 32-bit sizes 0xFFFFFFFF and a ds64 chunk first with the real ones.
  bool rf64 = false;
};

std::uint16_t BlockAlignOf(const WaveRecipe& recipe);
// RIFF header, fmt chunk, the extra chunks, then the data chunk.
Bytes BuildWave(const WaveRecipe& recipe);
// The same up to the first sample byte, for a data chunk of `dataBytes` (a sparse source's).
Bytes BuildWaveHeader(const WaveRecipe& recipe, std::uint64_t dataBytes);
// `frames` frames of counting bytes (0, 1, 2, ... mod 256), so every offset is recognisable.
Bytes CountingData(std::size_t bytes);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The names of the entries of `directory`, hidden ones included, in order.
std::vector<std::string> EntryNames(const std::filesystem::path& directory);

void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);

void PutLe16(Bytes& out, std::uint16_t value);
void PutLe32(Bytes& out, std::uint32_t value);

}  // namespace k7::test
