#include "core/WaveHeader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "core/Bytes.h"
#include "core/FmtLayout.h"
#include "core/Messages.h"
#include "core/SampleFormat.h"
#include "core/SystemReason.h"
#include "core/Toolkit.h"

namespace k7 {
namespace {

constexpr int kIdSize = 4;
constexpr int kChunkHeaderSize = 8;
constexpr int kRiffHeaderSize = 12;  // "RIFF", its size, the form type
constexpr int kScanLimit = 32768;    // one-byte reads of the search for "data"
constexpr int kWalkLimit = 1024;     // chunks passed by their sizes before giving up
constexpr std::uint32_t kPlaceholderSize = 0xFFFFFFFF;

// ds64 body: RIFF size, data size, sample count (64 bits each), table length (32 bits).
constexpr int kDs64BodySize = 28;
constexpr int kDs64DataSizeAt = 8;

// Reads into the id's four bytes; bytes a short read does not reach keep their value.
// Returns the bytes delivered.
std::int64_t ReadId(FileHandle& file, ChunkId& id) {
  const ssize_t got = file.Read(id.data(), kIdSize);
  id[kIdSize] = '\0';
  return std::max<ssize_t>(got, 0);
}

std::int64_t ReadField32(FileHandle& file, std::uint32_t& field) {
  std::uint8_t bytes[4];
  EncodeLe32(field, bytes);
  const ssize_t got = file.Read(bytes, sizeof bytes);
  field = DecodeLe32(bytes);
  return std::max<ssize_t>(got, 0);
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

bool IsWideForm(const ChunkId& id) { return IdText(id) == "RF64" || IdText(id) == "BW64"; }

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

// The length of a regular file, or nothing for other files (read as a stream, never walked).
std::optional<std::int64_t> RegularFileSize(FileHandle& file) {
  struct stat info {};
  if (::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return info.st_size;
}

// The smaller of the data length and the bytes from the file's position to its end.
std::uint64_t PresentDataSize(FileHandle& file, std::uint64_t dataLength) {
  const std::optional<std::int64_t> size = RegularFileSize(file);
  const std::int64_t position = file.Tell();
  if (!size || position < 0) return dataLength;
  const auto after = static_cast<std::uint64_t>(std::max<std::int64_t>(0, *size - position));
  return std::min(dataLength, after);
}

struct PassedChunk {
  ChunkId Id{};
  std::uint32_t Size = 0;
  std::int64_t At = 0;  // offset of its header
};

// The chunks from `from` on, followed by their sizes (and pad bytes) until one with id `target`,
// whose header's offset is returned; nothing when the sizes lead out of the file or nowhere
// within kWalkLimit chunks. `passed` gets the chunks before it. Moves the file's position.
std::optional<std::int64_t> WalkToChunk(FileHandle& file, std::int64_t from, const char* target,
                                        std::vector<PassedChunk>* passed = nullptr) {
  const std::optional<std::int64_t> fileSize = RegularFileSize(file);
  if (!fileSize || from < 0) return std::nullopt;
  std::int64_t at = from;
  for (int chunks = 0; chunks < kWalkLimit && at + kChunkHeaderSize <= *fileSize; ++chunks) {
    std::uint8_t head[kChunkHeaderSize];
    if (file.Seek(at, SEEK_SET) != at || file.Read(head, sizeof head) != kChunkHeaderSize) return std::nullopt;
    PassedChunk chunk;
    std::memcpy(chunk.Id.data(), head, kIdSize);
    chunk.Size = DecodeLe32(head + kIdSize);
    chunk.At = at;
    if (std::memcmp(head, target, kIdSize) == 0) return at;
    if (passed != nullptr) passed->push_back(chunk);
    at += kChunkHeaderSize + std::int64_t{chunk.Size} + (chunk.Size & 1);
  }
  return std::nullopt;
}

// A ds64 chunk among `passed` gives the file its 64-bit data size.
void ReadWideSizes(FileHandle& file, const std::vector<PassedChunk>& passed, WaveHeader& header) {
  for (const PassedChunk& chunk : passed) {
    std::uint8_t body[kDs64BodySize];
    if (IdText(chunk.Id) != "ds64" || chunk.Size < kDs64DataSizeAt + 8) continue;
    if (file.Seek(chunk.At + kChunkHeaderSize, SEEK_SET) < 0) return;
    if (file.Read(body, kDs64DataSizeAt + 8) != kDs64DataSizeAt + 8) return;
    header.WideDataSize = DecodeLe64(body + kDs64DataSizeAt);
    header.HasWideDataSize = true;
  }
}

// Where the first sub-chunk is not "fmt " and the sizes lead to one, passes the chunks before it
// (logging each) and leaves the file at the fmt chunk's header; otherwise leaves the file where
// it was, so that the first sub-chunk is read as the fmt chunk.
void PassChunksBeforeFmt(FileHandle& file, WaveHeader& header, Toolkit& toolkit) {
  const std::int64_t first = file.Tell();
  if (first < 0) return;
  std::vector<PassedChunk> passed;
  const std::optional<std::int64_t> fmtAt = WalkToChunk(file, first, "fmt ", &passed);
  if (!fmtAt) {
    file.Seek(first, SEEK_SET);
    return;
  }
  ReadWideSizes(file, passed, header);
  for (const PassedChunk& chunk : passed) {
    Log(toolkit, "+skip " + IdText(chunk.Id) + " " + std::to_string(chunk.Size));
    if (IdText(chunk.Id) == "data" && header.DataBeforeFmtAt < 0) header.DataBeforeFmtAt = chunk.At;
  }
  file.Seek(*fmtAt, SEEK_SET);
}

// Reads a fmt body of more than 18 bytes, accepting an extensible one of PCM or float samples
// into the header's fmt image and moving past the rest of the chunk. Logs why an extensible
// body was refused; leaves the header's fmt image untouched when refusing.
bool ReadExtensibleFmt(FileHandle& file, WaveHeader& header, Toolkit& toolkit) {
  if (header.FmtSize < kExtensibleFmtSize) return false;
  std::array<std::uint8_t, kExtensibleFmtSize> body{};
  if (file.Read(body.data(), body.size()) != kExtensibleFmtSize) return false;
  const ExtensibleCheck check = CheckExtensible(body.data(), header.FmtSize);
  if (check == ExtensibleCheck::NotExtensible) return false;
  if (check != ExtensibleCheck::Accepted) {
    Log(toolkit, ExtensibleRefusalLine(check, body.data()));
    return false;
  }
  header.FmtData = body;
  const std::int64_t rest = header.FmtSize - kExtensibleFmtSize + (header.FmtSize & 1);
  if (rest > 0) file.Seek(rest, SEEK_CUR);
  return true;
}

// After an odd chunk body: its pad byte, a zero, which writers that leave it out do not have
// (the next chunk's id starts there instead).
void PassPadByte(FileHandle& file) {
  std::uint8_t pad = 1;
  if (file.Read(&pad, 1) == 1 && pad != 0) file.Seek(-1, SEEK_CUR);
}

// After a fact chunk's header: its body, by its size where the file can be walked, else the
// usual four bytes.
void PassFactBody(FileHandle& file, std::uint32_t factSize) {
  const std::int64_t bodyAt = file.Tell();
  const std::optional<std::int64_t> fileSize = RegularFileSize(file);
  const std::int64_t next = bodyAt + factSize + (factSize & 1);
  if (bodyAt >= 0 && fileSize && next + kChunkHeaderSize <= *fileSize && file.Seek(next, SEEK_SET) == next) return;
  ChunkId body{};
  ReadId(file, body);
}

// The data chunk after an unexpected chunk whose header is at `chunkAt`: by the chunks' sizes,
// or where they lead nowhere by the byte search from the end of that header.
void SearchDataChunk(FileHandle& file, WaveHeader& header, Toolkit& toolkit, std::int64_t chunkAt) {
  Log(toolkit, "error:head is not 'data' ");
  const std::optional<std::int64_t> dataAt = WalkToChunk(file, chunkAt, "data");
  if (dataAt) {
    file.Seek(*dataAt + kIdSize, SEEK_SET);
  } else {
    if (chunkAt >= 0) file.Seek(chunkAt + kChunkHeaderSize, SEEK_SET);
    if (!ScanForData(file)) return;
  }
  Log(toolkit, " find <data>");
  ReadField32(file, header.DataSize);
  Log(toolkit, Signed(header.DataSize));
}

// The data length the header gives: the ds64 size for a wide file's placeholder, no limit for
// a placeholder otherwise (the file's end decides), the 32-bit size else.
std::uint64_t DataLength(const WaveHeader& header, Toolkit& toolkit) {
  if (header.DataSize != kPlaceholderSize) return header.DataSize;
  if (header.Wide && header.HasWideDataSize) {
    // Not "+" + IdText(...): GCC 12 warns falsely (-Wrestrict) of a short literal before a temporary.
    Log(toolkit, std::string(1, '+') + IdText(header.RiffId) + " data size " + std::to_string(header.WideDataSize));
    return header.WideDataSize;
  }
  return std::numeric_limits<std::int64_t>::max();
}

// A file shorter than a RIFF header, starting with another tag than RIFF's, or of another RIFF
// form (an AVI, a WebP), is no wave.
bool IsWave(const WaveHeader& header, std::int64_t riffHeaderBytes) {
  return riffHeaderBytes >= kRiffHeaderSize && (IdText(header.RiffId) == "RIFF" || header.Wide) &&
         IdText(header.WaveId) == "WAVE";
}

void RefuseNotAWave(const FileHandle& file, Toolkit& toolkit) {
  std::string text(msg::kNotAWaveFile);
  if (!file.path().empty()) text += ": " + file.path();
  ShowError(toolkit, text, msg::kErrorTitle);
}

}  // namespace

std::string IdText(const ChunkId& id) { return std::string(id.data(), strnlen(id.data(), kIdSize)); }

bool RefuseUnreadableHeader(const FileHandle& file, Toolkit& toolkit, const UnreadableHeaderBox& box) {
  if (file.readError() == 0) return false;
  ShowError(toolkit, WithSystemReason(box.Text, file.path(), file.readError()), box.Title);
  return true;
}

bool ReadFormatChunk(FileHandle& file, WaveHeader& header, Toolkit& toolkit, const UnreadableHeaderBox& box) {
  for (ChunkId* id : {&header.RiffId, &header.WaveId, &header.FmtId, &header.DataId}) {
    (*id)[kIdSize] = '\0';
  }
  std::int64_t riffHeaderBytes = ReadId(file, header.RiffId);
  Log(toolkit, IdText(header.RiffId));
  riffHeaderBytes += ReadField32(file, header.RiffSize);
  Log(toolkit, Signed(header.RiffSize));
  riffHeaderBytes += ReadId(file, header.WaveId);
  Log(toolkit, IdText(header.WaveId));
  Log(toolkit, "+sub chanck 1");
  header.Wide = IsWideForm(header.RiffId);
  header.HasWideDataSize = false;
  header.DataBeforeFmtAt = -1;
  const bool wave = IsWave(header, riffHeaderBytes);
  header.WaveForm = wave;
  if (wave) PassChunksBeforeFmt(file, header, toolkit);
  ReadId(file, header.FmtId);
  Log(toolkit, IdText(header.FmtId));
  ReadFieldSigned32(file, header.FmtSize);
  Log(toolkit, std::to_string(header.FmtSize));
  const bool classic = header.FmtSize >= 0 && header.FmtSize <= kClassicFmtLimit;
  const bool extensible = !classic && wave && ReadExtensibleFmt(file, header, toolkit);
  // What a failing disk gave is no header: neither judged nor read leniently.
  if (RefuseUnreadableHeader(file, toolkit, box)) return false;
  if (!classic && !extensible) {
    if (wave) {
      ShowError(toolkit, msg::kWaveFormatBad, msg::kErrorTitle);
    } else {
      RefuseNotAWave(file, toolkit);
    }
    return false;
  }

  if (classic) {
    file.Read(header.FmtData.data(), static_cast<std::size_t>(header.FmtSize));
    if (header.FmtSize & 1) PassPadByte(file);
    if (RefuseUnreadableHeader(file, toolkit, box)) return false;
  }
  if (const std::optional<std::string> refusal = SampleWidthRefusal(header.FmtData.data(), header.FmtSize);
      refusal && wave) {
    Log(toolkit, *refusal);
    ShowError(toolkit, msg::kWaveFormatBad, msg::kErrorTitle);
    return false;
  }
  const std::uint8_t* fmt = header.FmtData.data();
  header.SampleRate = DecodeLe32(fmt + kSampleRateAt);
  Log(toolkit, " freq=" + Signed(header.SampleRate));
  header.Channels = static_cast<std::int16_t>(DecodeLe16(fmt + kChannelsAt));
  Log(toolkit, " nchannel=" + std::to_string(header.Channels));
  Log(toolkit, " navg=" + Signed(DecodeLe32(fmt + kAvgBytesAt)));
  header.BlockAlign = static_cast<std::int16_t>(DecodeLe16(fmt + kBlockAlignAt));
  Log(toolkit, " nblock=" + std::to_string(header.BlockAlign));
  if (classic) {
    EncodeLe16(0, header.FmtData.data() + kCbSizeAt);
  } else {
    Log(toolkit, ExtensibleFormLine(fmt));
    // Only the extension this reader knows goes on into outputs.
    header.FmtSize = kExtensibleFmtSize;
    EncodeLe16(kExtensibleFmtSize - kClassicFmtLimit, header.FmtData.data() + kCbSizeAt);
  }

  if (!wave) {
    RefuseNotAWave(file, toolkit);
    return false;
  }
  return true;
}

void FindDataChunk(FileHandle& file, WaveHeader& header, Toolkit& toolkit) {
  Log(toolkit, "+sub chanck 2");
  // A data chunk before the fmt chunk is the data: the bytes after fmt are something else.
  if (header.DataBeforeFmtAt >= 0) file.Seek(header.DataBeforeFmtAt, SEEK_SET);
  std::int64_t chunkAt = file.Tell();
  ReadId(file, header.DataId);
  Log(toolkit, IdText(header.DataId));
  ReadField32(file, header.DataSize);
  Log(toolkit, Signed(header.DataSize));

  if (IdText(header.DataId) == "fact") {
    Log(toolkit, "warning: fact chanck has");
    PassFactBody(file, header.DataSize);
    chunkAt = file.Tell();
    ReadId(file, header.DataId);
    Log(toolkit, IdText(header.DataId));
    Log(toolkit, IdText(header.DataId));
    ReadField32(file, header.DataSize);
    Log(toolkit, Signed(header.DataSize));
  }
  if (IdText(header.DataId) != "data") SearchDataChunk(file, header, toolkit, chunkAt);
  SetId(header.DataId, "data");
  header.DataPresent = PresentDataSize(file, DataLength(header, toolkit));
}

bool ParseWaveHeader(FileHandle& file, WaveHeader& header, Toolkit& toolkit, const UnreadableHeaderBox& box) {
  if (!ReadFormatChunk(file, header, toolkit, box)) return false;
  FindDataChunk(file, header, toolkit);
  return !RefuseUnreadableHeader(file, toolkit, box);
}

namespace {

constexpr std::uint64_t kClassicHeaderFixed = 28;  // the header's bytes besides the fmt body
constexpr std::uint64_t kWideHeaderFixed = kClassicHeaderFixed + kChunkHeaderSize + kDs64BodySize;

// The fmt body with its pad byte when it is odd, so that the data starts at an even offset.
std::uint64_t PaddedFmtSize(const WaveHeader& header) {
  const auto size = static_cast<std::uint64_t>(header.FmtSize);
  return size + (size & 1);
}

std::uint64_t ClassicRiffLength(const WaveHeader& header, std::uint64_t dataBytes, std::size_t chunksBeforeData) {
  return kClassicHeaderFixed - 8 + PaddedFmtSize(header) + chunksBeforeData + dataBytes;
}

bool NeedsWide(const WaveHeader& header, std::uint64_t dataBytes, std::size_t chunksBeforeData) {
  return ClassicRiffLength(header, dataBytes, chunksBeforeData) > std::numeric_limits<std::uint32_t>::max();
}

}  // namespace

std::uint32_t OutputRiffSize(const WaveHeader& header, std::uint64_t dataBytes,
                             std::span<const std::uint8_t> chunksBeforeData) {
  if (NeedsWide(header, dataBytes, chunksBeforeData.size())) return kPlaceholderSize;
  return static_cast<std::uint32_t>(ClassicRiffLength(header, dataBytes, chunksBeforeData.size()));
}

std::vector<std::uint8_t> EncodeWaveHeader(const WaveHeader& header, std::uint64_t dataBytes,
                                           std::span<const std::uint8_t> chunksBeforeData) {
  const auto fmtSize = static_cast<std::size_t>(header.FmtSize);
  const bool wide = NeedsWide(header, dataBytes, chunksBeforeData.size());
  std::vector<std::uint8_t> out((wide ? kWideHeaderFixed : kClassicHeaderFixed) + PaddedFmtSize(header) +
                                chunksBeforeData.size());
  std::uint8_t* p = out.data();
  std::memcpy(p, wide ? "RF64" : "RIFF", kIdSize);
  EncodeLe32(OutputRiffSize(header, dataBytes, chunksBeforeData), p + 4);
  std::memcpy(p + 8, header.WaveId.data(), kIdSize);
  p += kRiffHeaderSize;
  if (wide) {
    std::memcpy(p, "ds64", kIdSize);
    EncodeLe32(kDs64BodySize, p + 4);
    EncodeLe64(out.size() - 8 + dataBytes, p + 8);
    EncodeLe64(dataBytes, p + 16);
    EncodeLe64(header.BlockAlign > 0 ? dataBytes / static_cast<std::uint64_t>(header.BlockAlign) : 0, p + 24);
    EncodeLe32(0, p + 32);  // no table of further sizes
    p += kChunkHeaderSize + kDs64BodySize;
  }
  std::memcpy(p, header.FmtId.data(), kIdSize);
  EncodeLe32(static_cast<std::uint32_t>(header.FmtSize), p + 4);
  std::memcpy(p + 8, header.FmtData.data(), fmtSize);  // a pad byte, if any, stays zero
  p += kChunkHeaderSize + PaddedFmtSize(header);
  std::copy(chunksBeforeData.begin(), chunksBeforeData.end(), p);
  p += chunksBeforeData.size();
  std::memcpy(p, header.DataId.data(), kIdSize);
  EncodeLe32(wide ? kPlaceholderSize : static_cast<std::uint32_t>(dataBytes), p + 4);
  return out;
}

}  // namespace k7
