#include "core/WaveHeader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "core/Bytes.h"
#include "core/Messages.h"
#include "core/Toolkit.h"

namespace k7 {
namespace {

// Offsets within the WAVEFORMATEX image.
constexpr int kChannelsAt = 2;
constexpr int kSampleRateAt = 4;
constexpr int kAvgBytesAt = 8;
constexpr int kBlockAlignAt = 12;
constexpr int kCbSizeAt = 16;

constexpr int kIdSize = 4;
constexpr int kScanLimit = 32768;  // one-byte reads of the search for "data"

// Reads into the id's four bytes; bytes a short read does not reach keep their value.
void ReadId(FileHandle& file, ChunkId& id) {
  file.Read(id.data(), kIdSize);
  id[kIdSize] = '\0';
}

void ReadField32(FileHandle& file, std::uint32_t& field) {
  std::uint8_t bytes[4];
  EncodeLe32(field, bytes);
  file.Read(bytes, sizeof bytes);
  field = DecodeLe32(bytes);
}

void ReadFieldSigned32(FileHandle& file, std::int32_t& field) {
  auto bits = static_cast<std::uint32_t>(field);
  ReadField32(file, bits);
  field = static_cast<std::int32_t>(bits);
}

std::string Signed(std::uint32_t value) { return std::to_string(static_cast<std::int32_t>(value)); }

void SetId(ChunkId& id, const char* text) {
  std::memcpy(id.data(), text, kIdSize);
  id[kIdSize] = '\0';
}

// The letters "data" as the last four bytes read, oldest first.
bool ScanForData(FileHandle& file) {
  std::uint8_t window[4] = {0, 0, 0, 0};
  for (int reads = 0; reads < kScanLimit; ++reads) {
    std::uint8_t byte;
    if (file.Read(&byte, 1) != 1) return false;
    std::memmove(window, window + 1, 3);
    window[3] = byte;
    if (std::memcmp(window, "data", 4) == 0) return true;
  }
  return false;
}

// The smaller of the data size and the bytes from the file's position to its end.
std::uint32_t PresentDataSize(FileHandle& file, std::uint32_t dataSize) {
  struct stat info {};
  const std::int64_t position = file.Tell();
  if (::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode) || position < 0) return dataSize;
  const std::int64_t after = std::max<std::int64_t>(0, info.st_size - position);
  return static_cast<std::uint32_t>(std::min<std::int64_t>(dataSize, after));
}

}  // namespace

std::string IdText(const ChunkId& id) { return std::string(id.data(), strnlen(id.data(), kIdSize)); }

bool ReadFormatChunk(FileHandle& file, WaveHeader& header, Toolkit& toolkit) {
  for (ChunkId* id : {&header.RiffId, &header.WaveId, &header.FmtId, &header.DataId}) {
    (*id)[kIdSize] = '\0';
  }
  ReadId(file, header.RiffId);
  Log(toolkit, IdText(header.RiffId));
  ReadField32(file, header.RiffSize);
  Log(toolkit, Signed(header.RiffSize));
  ReadId(file, header.WaveId);
  Log(toolkit, IdText(header.WaveId));
  Log(toolkit, "+sub chanck 1");
  ReadId(file, header.FmtId);
  Log(toolkit, IdText(header.FmtId));
  ReadFieldSigned32(file, header.FmtSize);
  Log(toolkit, std::to_string(header.FmtSize));
  if (header.FmtSize > kFmtDataCapacity || header.FmtSize < 0) {
    ShowError(toolkit, msg::kWaveFormatBad, msg::kErrorTitle);
    return false;
  }

  file.Read(header.FmtData.data(), static_cast<std::size_t>(header.FmtSize));
  const std::uint8_t* fmt = header.FmtData.data();
  header.SampleRate = DecodeLe32(fmt + kSampleRateAt);
  Log(toolkit, " freq=" + Signed(header.SampleRate));
  header.Channels = static_cast<std::int16_t>(DecodeLe16(fmt + kChannelsAt));
  Log(toolkit, " nchannel=" + std::to_string(header.Channels));
  Log(toolkit, " navg=" + Signed(DecodeLe32(fmt + kAvgBytesAt)));
  header.BlockAlign = static_cast<std::int16_t>(DecodeLe16(fmt + kBlockAlignAt));
  Log(toolkit, " nblock=" + std::to_string(header.BlockAlign));
  EncodeLe16(0, header.FmtData.data() + kCbSizeAt);
  return true;
}

void FindDataChunk(FileHandle& file, WaveHeader& header, Toolkit& toolkit) {
  Log(toolkit, "+sub chanck 2");
  ReadId(file, header.DataId);
  Log(toolkit, IdText(header.DataId));
  ReadField32(file, header.DataSize);
  Log(toolkit, Signed(header.DataSize));

  if (IdText(header.DataId) == "fact") {
    // A fact chunk is taken to be 12 bytes: its 4-byte body is read over, unchecked.
    Log(toolkit, "warning: fact chanck has");
    ReadId(file, header.DataId);
    ReadId(file, header.DataId);
    Log(toolkit, IdText(header.DataId));
    Log(toolkit, IdText(header.DataId));
    ReadField32(file, header.DataSize);
    Log(toolkit, Signed(header.DataSize));
  } else if (IdText(header.DataId) != "data") {
    Log(toolkit, "error:head is not 'data' ");
    if (ScanForData(file)) {
      Log(toolkit, " find <data>");
      ReadField32(file, header.DataSize);
      Log(toolkit, Signed(header.DataSize));
    }
  }
  SetId(header.DataId, "data");
  header.DataPresent = PresentDataSize(file, header.DataSize);
}

bool ParseWaveHeader(FileHandle& file, WaveHeader& header, Toolkit& toolkit) {
  if (!ReadFormatChunk(file, header, toolkit)) return false;
  FindDataChunk(file, header, toolkit);
  return true;
}

std::vector<std::uint8_t> EncodeWaveHeader(const WaveHeader& header, std::uint32_t riffSize,
                                           std::uint32_t dataSize) {
  const auto fmtSize = static_cast<std::size_t>(header.FmtSize);
  // 4 "RIFF" + 4 size + 4 "WAVE" + 4 "fmt " + 4 fmt size, the fmt body, 4 "data" + 4 size.
  std::vector<std::uint8_t> out(28 + fmtSize);
  std::uint8_t* p = out.data();
  std::memcpy(p, header.RiffId.data(), kIdSize);
  EncodeLe32(riffSize, p + 4);
  std::memcpy(p + 8, header.WaveId.data(), kIdSize);
  std::memcpy(p + 12, header.FmtId.data(), kIdSize);
  EncodeLe32(static_cast<std::uint32_t>(header.FmtSize), p + 16);
  std::memcpy(p + 20, header.FmtData.data(), fmtSize);
  std::memcpy(p + 20 + fmtSize, header.DataId.data(), kIdSize);
  EncodeLe32(dataSize, p + 24 + fmtSize);
  return out;
}

}  // namespace k7
