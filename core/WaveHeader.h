#pragma once
// The one place that knows the wave (RIFF/WAVE) header: reading it field by field with a log
// line for every field, and writing the header of an output file from it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/FileHandle.h"

namespace k7 {

class Toolkit;

// A four-character chunk id with a NUL after it; reads as text up to its first NUL.
using ChunkId = std::array<char, 5>;
std::string IdText(const ChunkId& id);

inline constexpr int kFmtDataCapacity = 18;  // a WAVEFORMATEX image, cbSize included

// The header image of the file parsed last. Sizes and the rate hold the file's unsigned
// 32-bit values; log lines show them as signed numbers, as the header reader always has.
struct WaveHeader {
  ChunkId RiffId{};
  std::uint32_t RiffSize = 0;
  ChunkId WaveId{};
  ChunkId FmtId{};
  ChunkId DataId{};
  std::int32_t FmtSize = 0;  // 0 to 18 after every accepted parse
  std::uint32_t DataSize = 0;
  // The data bytes the file holds: DataSize, or fewer when the file ends sooner (a recording
  // cut short, a placeholder size). What splits and joins use; never logged.
  std::uint32_t DataPresent = 0;
  std::uint32_t SampleRate = 0;
  std::int16_t BlockAlign = 0;  // bytes per sample frame
  std::int16_t Channels = 0;
  std::array<std::uint8_t, kFmtDataCapacity> FmtData{};
};

// Reads from the start of the file through the fmt chunk into `header`, logging each field.
// Refuses (false) a fmt chunk larger than 18 bytes or of negative size, after showing the box
// "WaveFormAtex is bad". Short reads are not errors: a field the file does not fill keeps its
// earlier bytes.
bool ReadFormatChunk(FileHandle& file, WaveHeader& header, Toolkit& toolkit);

// Continues after ReadFormatChunk and leaves the file at the first sample byte when the data
// chunk is found (directly, after a 12-byte fact chunk, or by a byte search of at most 32768
// bytes). Cannot fail; DataId reads "data" afterwards in every case. Sets DataPresent from the
// size of a regular file; for other files it equals DataSize.
void FindDataChunk(FileHandle& file, WaveHeader& header, Toolkit& toolkit);

// ReadFormatChunk, then FindDataChunk when it accepted the header.
bool ParseWaveHeader(FileHandle& file, WaveHeader& header, Toolkit& toolkit);

// The output header: the source's ids and fmt body (cbSize zeroed by the reader) with the
// writer's two size values; 28 + FmtSize bytes.
std::vector<std::uint8_t> EncodeWaveHeader(const WaveHeader& header, std::uint32_t riffSize,
                                           std::uint32_t dataSize);

}  // namespace k7
