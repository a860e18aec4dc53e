#include "core/WaveHeader.h"


#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "core/Bytes.h"
#include "core/FmtLayout.h"
#include "core/FormatTags.h"
#include "core/Messages.h"
#include "core/NullToolkit.h"
#include "core/SampleFormat.h"
#include "core/SoundCheck.h"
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
constexpr int kDs64RiffSizeAt = 0;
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

// The smaller of the data length and the bytes from the file's position to its end.
std::uint64_t PresentDataSize(FileHandle& file, std::uint64_t dataLength) {
  const std::optional<std::int64_t> size = file.RegularFileSize();
  const std::int64_t position = file.Tell();
  if (!size || position < 0) return dataLength;
  const auto after = static_cast<std::uint64_t>(std::max<std::int64_t>(0, *size - position));
  return std::min(dataLength, after);
}

struct PassedChunk {
  ChunkId Id{};
  std::uint32_t Size = 0;
  std::uint64_t Length = 0;  // its body's bytes: the size, or an RF64 data chunk's from ds64
  std::int64_t At = 0;       // offset of its header
};

// The chunks from `from` on, followed by their sizes (and pad bytes; an RF64 data chunk's size
// from `wideDataSize` when given) until one with id `target` (none: to the end),
// whose header's offset is returned; nothing when the sizes lead out of the file or nowhere
// within kWalkLimit chunks. `passed` gets the chunks before it; `toTheEnd`, whether the sizes
// led to the file's end (a last pad byte left out included) without it. Moves the file's position.
std::optional<std::int64_t> WalkToChunk(FileHandle& file, std::int64_t from, const char* target,
                                        std::vector<PassedChunk>* passed = nullptr, bool* toTheEnd = nullptr,
                                        std::uint64_t wideDataSize = 0) {
  if (toTheEnd != nullptr) *toTheEnd = false;
  const std::optional<std::int64_t> fileSize = file.RegularFileSize();
  if (!fileSize || from < 0) return std::nullopt;
  std::int64_t at = from;
  int walked = 0;
  for (int chunks = 0; chunks < kWalkLimit && at + kChunkHeaderSize <= *fileSize; ++chunks) {
    std::uint8_t head[kChunkHeaderSize];
    if (file.Seek(at, SEEK_SET) != at || file.Read(head, sizeof head) != kChunkHeaderSize) return std::nullopt;
    PassedChunk chunk;
    std::memcpy(chunk.Id.data(), head, kIdSize);
    chunk.Size = DecodeLe32(head + kIdSize);
    chunk.At = at;
    if (target != nullptr && std::memcmp(head, target, kIdSize) == 0) return at;
    const bool wideData = wideDataSize > 0 && chunk.Size == kPlaceholderSize && std::memcmp(head, "data", kIdSize) == 0;
    chunk.Length = wideData ? wideDataSize : chunk.Size;
    if (passed != nullptr) passed->push_back(chunk);
    if (chunk.Length > static_cast<std::uint64_t>(*fileSize)) {
      at = *fileSize + kChunkHeaderSize;  // out of the file, with no sum that could overflow
      break;
    }
    at += kChunkHeaderSize + static_cast<std::int64_t>(chunk.Length + (chunk.Length & 1));
    walked = chunks + 1;
  }
  if (toTheEnd != nullptr) *toTheEnd = walked < kWalkLimit && at <= *fileSize + 1;
  return std::nullopt;
}

// A ds64 chunk among `passed` gives the file its 64-bit data size.
void ReadWideSizes(FileHandle& file, const std::vector<PassedChunk>& passed, WaveHeader& header) {
  for (const PassedChunk& chunk : passed) {
    std::uint8_t body[kDs64BodySize];
    if (IdText(chunk.Id) != "ds64" || chunk.Size < kDs64DataSizeAt + 8) continue;
    if (file.Seek(chunk.At + kChunkHeaderSize, SEEK_SET) < 0) return;
    if (file.Read(body, kDs64DataSizeAt + 8) != kDs64DataSizeAt + 8) return;
    header.WideRiffSize = DecodeLe64(body + kDs64RiffSizeAt);
    header.WideDataSize = DecodeLe64(body + kDs64DataSizeAt);
    header.HasWideDataSize = true;
  }
}

// Where the first sub-chunk is not "fmt " and the sizes lead to one, passes the chunks before it
// (logging each) and leaves the file at the fmt chunk's header; otherwise leaves the file where
// it was, so that the first sub-chunk is read as the fmt chunk. False when the sizes lead to the
// file's end past no fmt chunk: the file has none.
bool PassChunksBeforeFmt(FileHandle& file, WaveHeader& header, Toolkit& toolkit) {
  const std::int64_t first = file.Tell();
  if (first < 0) return true;
  std::vector<PassedChunk> passed;
  bool toTheEnd = false;
  const std::optional<std::int64_t> fmtAt = WalkToChunk(file, first, "fmt ", &passed, &toTheEnd);
  if (!fmtAt) {
    file.Seek(first, SEEK_SET);
    return !toTheEnd;
  }
  ReadWideSizes(file, passed, header);
  for (const PassedChunk& chunk : passed) {
    Log(toolkit, "+skip " + IdText(chunk.Id) + " " + std::to_string(chunk.Size));
    if (IdText(chunk.Id) == "data" && header.DataBeforeFmtAt < 0) header.DataBeforeFmtAt = chunk.At;
  }
  file.Seek(*fmtAt, SEEK_SET);
  return true;
}

// How a fmt body of more than 18 bytes was taken.
enum class LongFmt {
  Refused,     // "WaveFormAtex is bad"
  Extensible,  // an extensible fmt of PCM or float samples
  Padded,      // a classic fmt with zeros after it, as some workstations write it
  OtherTag,    // another coding than PCM's, which the sound check names
};

// A classic fmt padded to 20, 22 or 24 bytes; an odd size or a longer one stays refused.
constexpr int kLeastPaddedFmt = 20;
constexpr int kMostPaddedFmt = 24;

bool PaddedSize(std::int32_t fmtSize) {
  return fmtSize >= kLeastPaddedFmt && fmtSize <= kMostPaddedFmt && fmtSize % 2 == 0;
}

bool ZerosFrom(const std::uint8_t* body, int from, int to) {
  return std::all_of(body + from, body + to, [](std::uint8_t byte) { return byte == 0; });
}

// Reads a fmt body of more than 18 bytes (its first 40 at most) into the header's fmt image
// unless it is refused, and moves past the rest of the chunk. Logs why an extensible body was
// refused; leaves the header's fmt image untouched when refusing.
LongFmt ReadLongFmt(FileHandle& file, WaveHeader& header, Toolkit& toolkit) {
  std::array<std::uint8_t, kExtensibleFmtSize> body{};
  const int wanted = std::min(header.FmtSize, kExtensibleFmtSize);
  if (file.Read(body.data(), static_cast<std::size_t>(wanted)) != wanted) return LongFmt::Refused;
  const std::uint16_t tag = DecodeLe16(body.data() + kFormatTagAt);
  LongFmt taken = LongFmt::Refused;
  if (tag == kFormatExtensible) {
    const ExtensibleCheck check = CheckExtensible(body.data(), header.FmtSize);
    if (check == ExtensibleCheck::Accepted) {
      taken = LongFmt::Extensible;
    } else if (check != ExtensibleCheck::NotExtensible) {
      Log(toolkit, ExtensibleRefusalLine(check, body.data()));
    }
  } else if (IdText(header.FmtId) != "fmt ") {
    // Another chunk read in the fmt chunk's place is judged by its size alone.
  } else if (IsReadableTag(tag)) {
    if (PaddedSize(header.FmtSize) && ZerosFrom(body.data(), kClassicFmtLimit, wanted)) taken = LongFmt::Padded;
  } else {
    taken = LongFmt::OtherTag;
  }
  if (taken == LongFmt::Refused) return taken;
  header.FmtData = body;
  const std::int64_t rest = header.FmtSize - wanted + (header.FmtSize & 1);
  if (rest > 0) file.Seek(rest, SEEK_CUR);
  return taken;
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
  const std::optional<std::int64_t> fileSize = file.RegularFileSize();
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

constexpr std::uint64_t kToTheEnd = std::numeric_limits<std::int64_t>::max();

// A writer that lost its power or wrote to a pipe leaves the sizes as it first wrote them:
// a data size of 0 whose RIFF size reaches no further than the data chunk's header at
// `dataAt` (so nothing after it can be another chunk), or an RF64 ds64 chunk of sizes 0.
bool NeverFinished(const WaveHeader& header, std::int64_t dataAt) {
  if (header.Wide && header.DataSize == kPlaceholderSize) {
    return header.HasWideDataSize && header.WideDataSize == 0 && header.WideRiffSize == 0;
  }
  if (header.DataSize != 0 || dataAt < 0) return false;
  const std::uint64_t riffEnd = std::uint64_t{header.RiffSize} + kChunkHeaderSize;
  return header.RiffSize == kPlaceholderSize || riffEnd <= static_cast<std::uint64_t>(dataAt);
}

// The data length the header gives: the ds64 size for a wide file's placeholder, no limit for
// a placeholder otherwise or a header never finished (the file's end decides), the 32-bit
// size else.
std::uint64_t DataLength(const WaveHeader& header, std::int64_t dataAt, Toolkit& toolkit) {
  if (NeverFinished(header, dataAt)) return kToTheEnd;
  if (header.DataSize != kPlaceholderSize) return header.DataSize;
  if (header.Wide && header.HasWideDataSize) {
    // Not "+" + IdText(...): GCC 12 warns falsely (-Wrestrict) of a short literal before a temporary.
    Log(toolkit, std::string(1, '+') + IdText(header.RiffId) + " data size " + std::to_string(header.WideDataSize));
    return header.WideDataSize;
  }
  return kToTheEnd;
}

// The file's position after its header, but never past its end.
std::int64_t DataOffsetOf(FileHandle& file) {
  const std::int64_t position = std::max<std::int64_t>(0, file.Tell());
  const std::optional<std::int64_t> size = file.RegularFileSize();
  return size ? std::min(position, *size) : position;
}

// A file shorter than a RIFF header, starting with another tag than RIFF's, or of another RIFF
// form (an AVI, a WebP), is no wave.
bool IsWave(const WaveHeader& header, std::int64_t riffHeaderBytes) {
  return riffHeaderBytes >= kRiffHeaderSize && (IdText(header.RiffId) == "RIFF" || header.Wide) &&
         IdText(header.WaveId) == "WAVE";
}

// A refusal's text with ": " and the file's name after it, when the file has one.
std::string WithFileName(std::string text, const FileHandle& file) {
  if (!file.path().empty()) text += ": " + file.path();
  return text;
}

void Refuse(Toolkit& toolkit, const std::string& text) { ShowError(toolkit, text, msg::kErrorTitle); }

void RefuseNotAWave(const FileHandle& file, Toolkit& toolkit) {
  Refuse(toolkit, WithFileName(std::string(msg::kNotAWaveFile), file));
}

}  // namespace

std::string IdText(const ChunkId& id) { return std::string(id.data(), strnlen(id.data(), kIdSize)); }

bool RefuseUnreadableHeader(const FileHandle& file, Toolkit& toolkit, const UnreadableHeaderBox& box) {
  if (file.readError() == 0) return false;
  ShowError(toolkit, WithSystemReason(box.Text, file.path(), file.readError()), box.Title);
  return true;
}

namespace {

// Reads from the start of the file through the fmt chunk into `header`, logging each field, and
// refuses (false, after its box) what is no wave of sound. The first stage of ReadWaveHeader.
bool ReadFormatChunk(FileHandle& file, WaveHeader& header, Toolkit& toolkit, const UnreadableHeaderBox& box) {
  // No field of the file read before stands in for one this file does not fill.
  header = WaveHeader{};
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
  if (wave && !PassChunksBeforeFmt(file, header, toolkit)) {
    if (RefuseUnreadableHeader(file, toolkit, box)) return false;
    Refuse(toolkit, WithFileName(std::string(msg::kNoSound) + ": no fmt chunk", file));
    return false;
  }
  ReadId(file, header.FmtId);
  Log(toolkit, IdText(header.FmtId));
  ReadFieldSigned32(file, header.FmtSize);
  Log(toolkit, std::to_string(header.FmtSize));
  const bool classic = header.FmtSize >= 0 && header.FmtSize <= kClassicFmtLimit;
  const LongFmt longFmt = header.FmtSize > kClassicFmtLimit && wave ? ReadLongFmt(file, header, toolkit) : LongFmt::Refused;
  const bool extensible = longFmt == LongFmt::Extensible;
  // What a failing disk gave is no header: neither judged nor read leniently.
  if (RefuseUnreadableHeader(file, toolkit, box)) return false;
  if (!classic && longFmt == LongFmt::Refused) {
    if (wave) {
      Refuse(toolkit, std::string(msg::kWaveFormatBad));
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
    Refuse(toolkit, std::string(msg::kWaveFormatBad));
    return false;
  }
  const std::uint8_t* fmt = header.FmtData.data();
  header.SampleRate = DecodeLe32(fmt + kSampleRateAt);
  Log(toolkit, " freq=" + Signed(header.SampleRate));
  header.Channels = DecodeLe16(fmt + kChannelsAt);
  Log(toolkit, " nchannel=" + std::to_string(static_cast<std::int16_t>(header.Channels)));
  Log(toolkit, " navg=" + Signed(DecodeLe32(fmt + kAvgBytesAt)));
  header.BlockAlign = DecodeLe16(fmt + kBlockAlignAt);
  Log(toolkit, " nblock=" + std::to_string(static_cast<std::int16_t>(header.BlockAlign)));
  if (!extensible) {
    // A padded or other classic body goes on as the 18 bytes of one.
    if (!classic) header.FmtSize = kClassicFmtLimit;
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
  if (const std::optional<std::string> refusal = SoundRefusal(header)) {
    Refuse(toolkit, WithFileName(*refusal, file));
    return false;
  }
  return true;
}

// Continues after ReadFormatChunk to the first sample byte; cannot fail. The second stage.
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
  header.DataOffset = DataOffsetOf(file);
  header.DataPresent = PresentDataSize(file, DataLength(header, header.DataOffset, toolkit));
  if (NeverFinished(header, header.DataOffset) && header.DataPresent > 0) {
    // Not "+" + IdText(...): GCC 12 warns falsely (-Wrestrict) of a short literal before a temporary.
    const std::string form = header.Wide ? std::string(1, '+') + IdText(header.RiffId) + " data size 0" : "+data size 0";
    Log(toolkit, form + ": a header never finished; the data is read to the end of the file");
  }
}

// Keeps what the stages log and show, for the reading to carry.
class RecordingToolkit : public NullToolkit {
 public:
  void AppendLine(Pane pane, std::string_view line) override {
    if (pane == Pane::Log) lines.emplace_back(line);
  }
  void ShowMessage(std::string_view text, std::string_view title, BoxIcon) override {
    box = WaveBox{std::string(text), std::string(title)};
  }
  std::vector<std::string> lines;
  std::optional<WaveBox> box;
};

WaveForm FormOf(const WaveHeader& header) {
  if (!header.WaveForm) return WaveForm::NotAWave;
  if (!header.Wide) return WaveForm::Riff;
  return IdText(header.RiffId) == "RF64" ? WaveForm::Rf64 : WaveForm::Bw64;
}

// Every chunk after the form type, by the sizes: the one walk of the file's chunks.
std::vector<WaveChunk> ChunksOf(FileHandle& file, const WaveHeader& header) {
  std::vector<WaveChunk> chunks;
  if (!header.WaveForm) return chunks;
  const std::int64_t position = file.Tell();
  std::vector<PassedChunk> passed;
  WalkToChunk(file, kRiffHeaderSize, nullptr, &passed, nullptr, header.Wide ? header.WideDataSize : 0);
  for (const PassedChunk& chunk : passed) chunks.push_back({chunk.Id, chunk.At, chunk.Length});
  file.Seek(position, SEEK_SET);
  return chunks;
}

}  // namespace

WaveReading ReadWaveHeader(FileHandle& file, const UnreadableHeaderBox& box) {
  WaveReading reading;
  RecordingToolkit record;
  reading.FormatAccepted = ReadFormatChunk(file, reading.Header, record, box);
  reading.FormatLineCount = record.lines.size();
  if (reading.FormatAccepted) {
    FindDataChunk(file, reading.Header, record);
    if (file.readError() == 0) reading.Chunks = ChunksOf(file, reading.Header);
    // A read that fails anywhere in the walk is no header either.
    RefuseUnreadableHeader(file, record, box);
  }
  reading.Accepted = reading.FormatAccepted && !record.box;
  reading.Lines = std::move(record.lines);
  reading.Box = std::move(record.box);
  reading.Form = FormOf(reading.Header);
  return reading;
}

void ShowFormatPart(const WaveReading& reading, Toolkit& toolkit) {
  const auto end = reading.Lines.begin() + static_cast<std::ptrdiff_t>(reading.FormatLineCount);
  for (auto line = reading.Lines.begin(); line != end; ++line) Log(toolkit, *line);
  if (!reading.FormatAccepted && reading.Box) ShowError(toolkit, reading.Box->Text, reading.Box->Title);
}

void ShowDataPart(const WaveReading& reading, Toolkit& toolkit) {
  if (!reading.FormatAccepted) return;
  const auto from = reading.Lines.begin() + static_cast<std::ptrdiff_t>(reading.FormatLineCount);
  for (auto line = from; line != reading.Lines.end(); ++line) Log(toolkit, *line);
  if (reading.Box) ShowError(toolkit, reading.Box->Text, reading.Box->Title);
}

void ShowWaveReading(const WaveReading& reading, Toolkit& toolkit) {
  ShowFormatPart(reading, toolkit);
  ShowDataPart(reading, toolkit);
}

bool ParseWaveHeader(FileHandle& file, WaveHeader& header, Toolkit& toolkit, const UnreadableHeaderBox& box) {
  WaveReading reading = ReadWaveHeader(file, box);
  ShowWaveReading(reading, toolkit);
  header = std::move(reading.Header);
  return reading.Accepted;
}

namespace {

constexpr std::uint64_t kClassicHeaderFixed = 28;  // the header's bytes besides the fmt body
constexpr std::uint64_t kWideHeaderFixed = kClassicHeaderFixed + kChunkHeaderSize + kDs64BodySize;
constexpr std::uint64_t kFactChunkSize = kChunkHeaderSize + 4;  // its body: the frames, 32 bits

// The fmt body with its pad byte when it is odd, so that the data starts at an even offset.
std::uint64_t PaddedFmtSize(const WaveHeader& header) {
  const auto size = static_cast<std::uint64_t>(header.FmtSize);
  return size + (size & 1);
}

// Samples other than integer PCM (float, µ-law, A-law) have their frames counted in a fact chunk.
std::uint64_t FactSize(const WaveHeader& header) {
  return SampleCodingOf(header).Kind == SampleKind::Integer ? 0 : kFactChunkSize;
}

std::uint64_t FramesOf(const WaveHeader& header, std::uint64_t dataBytes) {
  return header.BlockAlign > 0 ? dataBytes / header.BlockAlign : 0;
}

std::uint64_t ClassicRiffLength(const WaveHeader& header, std::uint64_t dataBytes, std::size_t chunksBeforeData) {
  return kClassicHeaderFixed - 8 + PaddedFmtSize(header) + FactSize(header) + chunksBeforeData + dataBytes +
         DataPadSize(dataBytes);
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

std::size_t DataPadSize(std::uint64_t dataBytes) { return static_cast<std::size_t>(dataBytes & 1); }

std::vector<std::uint8_t> EncodeWaveHeader(const WaveHeader& header, std::uint64_t dataBytes,
                                           std::span<const std::uint8_t> chunksBeforeData) {
  const auto fmtSize = static_cast<std::size_t>(header.FmtSize);
  const bool wide = NeedsWide(header, dataBytes, chunksBeforeData.size());
  const std::uint64_t frames = FramesOf(header, dataBytes);
  std::vector<std::uint8_t> out((wide ? kWideHeaderFixed : kClassicHeaderFixed) + PaddedFmtSize(header) +
                                FactSize(header) + chunksBeforeData.size());
  std::uint8_t* p = out.data();
  std::memcpy(p, wide ? "RF64" : "RIFF", kIdSize);
  EncodeLe32(OutputRiffSize(header, dataBytes, chunksBeforeData), p + 4);
  std::memcpy(p + 8, header.WaveId.data(), kIdSize);
  p += kRiffHeaderSize;
  if (wide) {
    std::memcpy(p, "ds64", kIdSize);
    EncodeLe32(kDs64BodySize, p + 4);
    EncodeLe64(out.size() - 8 + dataBytes + DataPadSize(dataBytes), p + 8);
    EncodeLe64(dataBytes, p + 16);
    EncodeLe64(frames, p + 24);
    EncodeLe32(0, p + 32);  // no table of further sizes
    p += kChunkHeaderSize + kDs64BodySize;
  }
  std::memcpy(p, header.FmtId.data(), kIdSize);
  EncodeLe32(static_cast<std::uint32_t>(header.FmtSize), p + 4);
  std::memcpy(p + 8, header.FmtData.data(), fmtSize);  // a pad byte, if any, stays zero
  p += kChunkHeaderSize + PaddedFmtSize(header);
  if (FactSize(header) > 0) {
    std::memcpy(p, "fact", kIdSize);
    EncodeLe32(4, p + 4);
    // Past 32 bits the ds64 chunk's count is the one.
    EncodeLe32(static_cast<std::uint32_t>(std::min<std::uint64_t>(frames, kPlaceholderSize)), p + 8);
    p += kFactChunkSize;
  }
  std::copy(chunksBeforeData.begin(), chunksBeforeData.end(), p);
  p += chunksBeforeData.size();
  std::memcpy(p, header.DataId.data(), kIdSize);
  EncodeLe32(wide ? kPlaceholderSize : static_cast<std::uint32_t>(dataBytes), p + 4);
  return out;
}

}  // namespace k7
