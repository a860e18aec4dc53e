#include "core/MetadataChunks.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

#include "core/Bytes.h"

namespace k7 {
namespace {

class ChunkBuilder {
 public:
  explicit ChunkBuilder(std::vector<std::uint8_t>& out) : out_(out) {}

  // Opens a chunk whose size is filled in by Close.
  void Open(const char* id) {
    open_.push_back(out_.size());
    Append(id, 4);
    Le32(0);
  }
  void Close() {
    const std::size_t at = open_.back();
    open_.pop_back();
    const std::size_t size = out_.size() - at - 8;
    EncodeLe32(static_cast<std::uint32_t>(size), out_.data() + at + 4);
    if (size & 1u) out_.push_back(0);
  }
  void Append(const void* bytes, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    out_.insert(out_.end(), p, p + size);
  }
  void Le32(std::uint32_t value) {
    std::uint8_t bytes[4];
    EncodeLe32(value, bytes);
    Append(bytes, 4);
  }
  void Le16(std::uint16_t value) {
    std::uint8_t bytes[2];
    EncodeLe16(value, bytes);
    Append(bytes, 2);
  }
  // Text with its terminating NUL, as INFO, labl and note hold it.
  void Text(const std::string& text) { Append(text.c_str(), text.size() + 1); }

 private:
  std::vector<std::uint8_t>& out_;
  std::vector<std::size_t> open_;
};

std::uint32_t Frame32(std::uint64_t frame) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(frame, std::numeric_limits<std::uint32_t>::max()));
}

void EncodeBody(ChunkBuilder& chunks, const char* id, const std::vector<std::uint8_t>& body) {
  if (body.empty()) return;
  chunks.Open(id);
  chunks.Append(body.data(), body.size());
  chunks.Close();
}

void EncodeInfo(ChunkBuilder& chunks, const std::vector<InfoTag>& tags) {
  if (tags.empty()) return;
  chunks.Open("LIST");
  chunks.Append("INFO", 4);
  for (const InfoTag& tag : tags) {
    chunks.Open(std::string(tag.Id.data(), 4).c_str());
    chunks.Text(tag.Text);
    chunks.Close();
  }
  chunks.Close();
}

void EncodeCue(ChunkBuilder& chunks, const std::vector<CuePoint>& markers) {
  if (markers.empty()) return;
  chunks.Open("cue ");
  chunks.Le32(static_cast<std::uint32_t>(markers.size()));
  for (const CuePoint& point : markers) {
    chunks.Le32(point.Id);
    chunks.Le32(static_cast<std::uint32_t>(point.Frame));  // the play order's position
    chunks.Append("data", 4);
    chunks.Le32(0);  // chunk start and block start: the data chunk's, as for PCM
    chunks.Le32(0);
    chunks.Le32(static_cast<std::uint32_t>(point.Frame));
  }
  chunks.Close();
}

void EncodeAdtl(ChunkBuilder& chunks, const std::vector<CuePoint>& markers) {
  const bool any = std::any_of(markers.begin(), markers.end(), [](const CuePoint& point) {
    return !point.Label.empty() || !point.Note.empty() || point.IsRegion();
  });
  if (!any) return;
  chunks.Open("LIST");
  chunks.Append("adtl", 4);
  for (const CuePoint& point : markers) {
    if (!point.Label.empty()) {
      chunks.Open("labl");
      chunks.Le32(point.Id);
      chunks.Text(point.Label);
      chunks.Close();
    }
    if (!point.Note.empty()) {
      chunks.Open("note");
      chunks.Le32(point.Id);
      chunks.Text(point.Note);
      chunks.Close();
    }
    if (point.IsRegion()) {
      chunks.Open("ltxt");
      chunks.Le32(point.Id);
      chunks.Le32(Frame32(point.Length));
      chunks.Append("rgn ", 4);
      chunks.Le16(0);  // country, language, dialect, code page: none given
      chunks.Le16(0);
      chunks.Le16(0);
      chunks.Le16(0);
      chunks.Close();
    }
  }
  chunks.Close();
}

}  // namespace

WaveMetadata SegmentMetadata(const WaveMetadata& source, std::uint64_t firstFrame, std::uint64_t frames) {
  WaveMetadata segment;
  const std::uint64_t end = firstFrame + frames;
  for (const CuePoint& point : source.Markers) {
    if (point.Frame < firstFrame || point.Frame >= end) continue;
    CuePoint kept = point;
    kept.Frame = point.Frame - firstFrame;
    if (kept.IsRegion()) kept.Length = std::min(point.Length, end - point.Frame);
    segment.Markers.push_back(std::move(kept));
  }
  segment.Bext = source.Bext;
  if (!segment.Bext.empty()) SetBextTimeReference(segment.Bext, BextTimeReference(source.Bext) + firstFrame);
  segment.Ixml = source.Ixml;
  // The source's title and track number name the whole recording, not a part of it.
  std::copy_if(source.Info.begin(), source.Info.end(), std::back_inserter(segment.Info), [](const InfoTag& tag) {
    return tag.Id != *InfoTagOfName("title") && tag.Id != *InfoTagOfName("track");
  });
  return segment;
}

void SetInfoTag(WaveMetadata& metadata, const FourCc& id, const std::string& given) {
  // An INFO text ends at its first NUL and an id3 frame's next value begins there: a NUL that
  // a CUE sheet's value holds is written as the escape the program shows it by.
  std::string text;
  for (const char c : given) text += c == '\0' ? std::string_view("\\x00") : std::string_view(&c, 1);
  auto& tags = metadata.Info;
  const auto found = std::find_if(tags.begin(), tags.end(), [&id](const InfoTag& tag) { return tag.Id == id; });
  if (text.empty()) {
    if (found != tags.end()) tags.erase(found);
  } else if (found != tags.end()) {
    found->Text = text;
  } else {
    tags.push_back({id, text});
  }
}

void ApplyRowTags(WaveMetadata& metadata, const RowTags& tags) {
  const auto set = [&metadata](std::string_view name, const std::string& first, const std::string& second) {
    const std::string& text = first.empty() ? second : first;
    if (!text.empty()) SetInfoTag(metadata, *InfoTagOfName(name), text);
  };
  set("artist", tags.Performer, tags.Artist);
  set("album", tags.Album, {});
  set("date", tags.Date, tags.AlbumDate);
}

std::vector<std::uint8_t> EncodeMetadataChunks(const WaveMetadata& metadata) {
  std::vector<std::uint8_t> out;
  ChunkBuilder chunks(out);
  EncodeBody(chunks, "bext", metadata.Bext);
  EncodeBody(chunks, "iXML", metadata.Ixml);
  EncodeInfo(chunks, metadata.Info);
  EncodeBody(chunks, "id3 ", metadata.Id3);
  // A cue point's position has 32 bits: one further in is left out, not put in the wrong place.
  std::vector<CuePoint> markers;
  std::copy_if(metadata.Markers.begin(), metadata.Markers.end(), std::back_inserter(markers),
               [](const CuePoint& point) { return point.Frame <= std::numeric_limits<std::uint32_t>::max(); });
  EncodeCue(chunks, markers);
  EncodeAdtl(chunks, markers);
  return out;
}

}  // namespace k7
