#include "core/WaveMetadata.h"

#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_map>

#include "core/Bytes.h"
#include "core/FileHandle.h"

namespace k7 {
namespace {

constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::uint64_t kRiffHeaderBytes = 12;
constexpr int kChunkWalkLimit = 1024;  // chunks passed on each side of the data before giving up

// cue body: a count, then per point id, position, fccChunk, chunkStart, blockStart, sampleOffset.
constexpr std::size_t kCuePointSize = 24;
constexpr std::size_t kCueSampleOffsetAt = 20;
// ltxt body: id, sample length, purpose, country, language, dialect, code page, then text.
constexpr std::size_t kLtxtTextAt = 20;

bool Is(const FourCc& id, const char* text) { return std::memcmp(id.data(), text, 4) == 0; }

FourCc IdAt(const std::uint8_t* p) {
  FourCc id;
  std::memcpy(id.data(), p, 4);
  return id;
}

// Text of a label, note or tag: up to its first NUL.
std::string TextOf(std::span<const std::uint8_t> bytes) {
  const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  return std::string(bytes.begin(), end);
}

// Calls `each(id, body)` for the sub-chunks of a LIST body after its form type.
template <typename Each>
void ForEachSubChunk(std::span<const std::uint8_t> list, Each each) {
  std::size_t at = 4;
  while (at + kChunkHeaderBytes <= list.size()) {
    const FourCc id = IdAt(list.data() + at);
    const std::uint32_t size = DecodeLe32(list.data() + at + 4);
    const std::size_t bodyAt = at + kChunkHeaderBytes;
    if (size > list.size() - bodyAt) return;
    each(id, list.subspan(bodyAt, size));
    at = bodyAt + size + (size & 1u);
  }
}

// Each point's index by its id, the first point of a repeated id: one lookup per id, where a
// search of every point for each of some 700,000 ids took minutes. Made once for a file and kept
// up to date as its cue chunks add points.
using PointIndex = std::unordered_map<std::uint32_t, std::size_t>;

PointIndex PointsById(const WaveMetadata& metadata) {
  PointIndex points;
  for (std::size_t i = 0; i < metadata.Markers.size(); ++i) points.try_emplace(metadata.Markers[i].Id, i);
  return points;
}

void TakeCue(std::span<const std::uint8_t> body, WaveMetadata& metadata, PointIndex& points) {
  if (body.size() < 4) return;
  const std::uint64_t count = std::min<std::uint64_t>(DecodeLe32(body.data()), (body.size() - 4) / kCuePointSize);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint8_t* point = body.data() + 4 + i * kCuePointSize;
    const std::uint32_t id = DecodeLe32(point);
    // A repeated id names the first point.
    if (!points.try_emplace(id, metadata.Markers.size()).second) continue;
    CuePoint added;
    added.Id = id;
    added.Frame = DecodeLe32(point + kCueSampleOffsetAt);
    metadata.Markers.push_back(std::move(added));
  }
}

void TakeAdtl(std::span<const std::uint8_t> list, WaveMetadata& metadata, const PointIndex& points) {
  ForEachSubChunk(list, [&metadata, &points](const FourCc& id, std::span<const std::uint8_t> body) {
    if (body.size() < 4) return;
    const auto found = points.find(DecodeLe32(body.data()));
    if (found == points.end()) return;
    CuePoint* point = &metadata.Markers[found->second];
    if (Is(id, "labl")) {
      point->Label = TextOf(body.subspan(4));
    } else if (Is(id, "note")) {
      point->Note = TextOf(body.subspan(4));
    } else if (Is(id, "ltxt") && body.size() >= kLtxtTextAt) {
      point->Length = DecodeLe32(body.data() + 4);
      if (point->Label.empty()) point->Label = TextOf(body.subspan(kLtxtTextAt));
    }
  });
}

// An INFO field's id: four capital letters or digits (IART, ICRD, ITRK, ...). A list nested
// in the INFO list, or bytes that name no field, hold no tag.
bool IsInfoFieldId(const FourCc& id) {
  if (Is(id, "LIST") || Is(id, "RIFF")) return false;
  return std::all_of(id.begin(), id.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

void TakeInfo(std::span<const std::uint8_t> list, WaveMetadata& metadata) {
  ForEachSubChunk(list, [&metadata](const FourCc& id, std::span<const std::uint8_t> body) {
    if (!IsInfoFieldId(id)) return;
    std::string text = TextOf(body);
    if (!text.empty()) metadata.Info.push_back({id, std::move(text)});
  });
}

// Reads `size` bytes at `offset` without moving the file's position, which the caller keeps at
// the data. A failure is the file's read error, as for any other read of it.
bool ReadAt(FileHandle& file, std::uint64_t offset, std::uint8_t* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(file.fd(), buffer + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) file.MarkReadFailed();
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Where a known chunk's body is: the walk notes it; its bytes are read when it is taken, one
// body at a time, so a sparse file of many large chunks never has them all in memory at once.
struct KnownChunk {
  FourCc Id;
  std::uint64_t BodyAt = 0;
  std::uint32_t Size = 0;
};

// Whether the chunk at `bodyAt` is one TakeChunk would take: a LIST only of form adtl or INFO.
bool TakenForm(FileHandle& file, const FourCc& id, std::uint64_t bodyAt) {
  if (!Is(id, "LIST")) return true;
  std::uint8_t form[4];
  return ReadAt(file, bodyAt, form, sizeof form) && (Is(IdAt(form), "adtl") || Is(IdAt(form), "INFO"));
}

// Walks the chunks in [from, to), noting the known ones.
void WalkChunks(FileHandle& file, std::uint64_t from, std::uint64_t to, std::vector<KnownChunk>& chunks,
                std::vector<OversizedChunk>& oversized) {
  std::uint64_t at = from;
  for (int walked = 0; walked < kChunkWalkLimit && at + kChunkHeaderBytes <= to; ++walked) {
    std::uint8_t head[kChunkHeaderBytes];
    if (!ReadAt(file, at, head, sizeof head)) return;
    const FourCc id = IdAt(head);
    const std::uint32_t size = DecodeLe32(head + 4);
    const std::uint64_t bodyAt = at + kChunkHeaderBytes;
    if (size > to - bodyAt) return;
    const bool known = Is(id, "cue ") || Is(id, "LIST") || Is(id, "bext") || Is(id, "iXML");
    if (known && size <= kMetadataBodyLimit) chunks.push_back({id, bodyAt, size});
    if (known && size > kMetadataBodyLimit && TakenForm(file, id, bodyAt)) oversized.push_back({id, size});
    at = bodyAt + size + (size & 1u);
  }
}

// What TakeMetadataChunk takes, with the index of the points taken so far, which it keeps.
void TakeChunk(const FourCc& id, std::span<const std::uint8_t> body, WaveMetadata& metadata, PointIndex& points) {
  if (Is(id, "cue ")) {
    TakeCue(body, metadata, points);
  } else if (Is(id, "LIST") && body.size() >= 4) {
    const FourCc form = IdAt(body.data());
    if (Is(form, "adtl")) TakeAdtl(body, metadata, points);
    if (Is(form, "INFO")) TakeInfo(body, metadata);
  } else if (Is(id, "bext")) {
    metadata.Bext.assign(body.begin(), body.end());
  } else if (Is(id, "iXML")) {
    metadata.Ixml.assign(body.begin(), body.end());
  }
}

}  // namespace

std::uint64_t BextTimeReference(std::span<const std::uint8_t> bext) {
  return bext.size() < kBextMinimumSize ? 0 : DecodeLe64(bext.data() + kBextTimeReferenceAt);
}

void SetBextTimeReference(std::vector<std::uint8_t>& bext, std::uint64_t frames) {
  if (bext.size() < kBextFixedSize) bext.resize(kBextFixedSize, 0);
  EncodeLe64(frames, bext.data() + kBextTimeReferenceAt);
}

void TakeMetadataChunk(const FourCc& id, std::span<const std::uint8_t> body, WaveMetadata& metadata) {
  PointIndex points = PointsById(metadata);
  TakeChunk(id, body, metadata, points);
}

WaveMetadata ReadWaveMetadata(FileHandle& file, std::uint64_t dataStart, std::uint64_t dataBytes) {
  WaveMetadata metadata;
  const std::optional<std::int64_t> regularSize = file.RegularFileSize();
  const std::optional<std::uint64_t> fileSize =
      regularSize ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(*regularSize)) : std::nullopt;
  if (!fileSize || dataStart < kRiffHeaderBytes + kChunkHeaderBytes) return metadata;
  std::vector<KnownChunk> chunks;
  WalkChunks(file, kRiffHeaderBytes, dataStart - kChunkHeaderBytes, chunks, metadata.Oversized);
  const std::uint64_t afterData = dataStart + dataBytes + (dataBytes & 1u);
  if (afterData < *fileSize) WalkChunks(file, afterData, *fileSize, chunks, metadata.Oversized);
  // The cue points first: a writer may put the labels that name them before them.
  std::stable_partition(chunks.begin(), chunks.end(), [](const KnownChunk& chunk) { return Is(chunk.Id, "cue "); });
  std::vector<std::uint8_t> body;
  PointIndex points;
  for (const KnownChunk& chunk : chunks) {
    body.resize(chunk.Size);
    if (!ReadAt(file, chunk.BodyAt, body.data(), body.size())) break;
    TakeChunk(chunk.Id, body, metadata, points);
  }
  return metadata;
}

std::optional<std::string> NotCarriedLine(std::span<const OversizedChunk> oversized) {
  if (oversized.empty()) return std::nullopt;
  std::string line = "+Not carried:";
  for (const OversizedChunk& chunk : oversized) {
    if (&chunk != oversized.data()) line += ',';
    line += ' ' + std::string(chunk.Id.data(), chunk.Id.size()) + " chunk of " +
            std::to_string(chunk.Size) + " bytes";
  }
  return line + ", over the " + std::to_string(kMetadataBodyLimit) + " a chunk may have";
}

std::optional<FourCc> InfoTagOfName(std::string_view name) {
  static const std::map<std::string_view, FourCc> kTags = {
      {"title", {'I', 'N', 'A', 'M'}},   {"artist", {'I', 'A', 'R', 'T'}}, {"album", {'I', 'P', 'R', 'D'}},
      {"track", {'I', 'T', 'R', 'K'}},   {"date", {'I', 'C', 'R', 'D'}},   {"comment", {'I', 'C', 'M', 'T'}},
      {"genre", {'I', 'G', 'N', 'R'}},
  };
  const auto found = kTags.find(name);
  if (found == kTags.end()) return std::nullopt;
  return found->second;
}

}  // namespace k7
