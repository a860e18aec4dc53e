#pragma once
// What recorders and taggers put around the sound of a wave file: cue points and regions with
// their labels (`cue ` with `LIST`/`adtl`), the broadcast extension (`bext`), the take data
// (`iXML`) and the tags (`LIST`/`INFO`). Read from the top-level chunks before and after the
// data chunk; each chunk's body is bounded, so a hostile size never asks for much memory.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace k7 {

class FileHandle;

using FourCc = std::array<char, 4>;

// A cue point, or a region where an `ltxt` gives it a length. Frames count from the data's
// first frame; a region's end is Frame + Length, exclusive.
struct CuePoint {
  std::uint32_t Id = 0;
  std::uint64_t Frame = 0;
  std::uint64_t Length = 0;  // frames; 0 for a point
  std::string Label;         // the `labl` text (an `ltxt`'s own text where it has none)
  std::string Note;          // the `note` text
  bool IsRegion() const { return Length > 0; }
  bool operator==(const CuePoint&) const = default;
};

struct InfoTag {
  FourCc Id{};  // INAM, IART, IPRD, ...
  std::string Text;
  bool operator==(const InfoTag&) const = default;
};

// A chunk of a kind taken (`cue `, `LIST`, `bext`, `iXML`) whose body is larger than
// kMetadataBodyLimit: passed over, and noted so that what the outputs leave out is said.
struct OversizedChunk {
  FourCc Id{};
  std::uint32_t Size = 0;  // bytes of its body
  bool operator==(const OversizedChunk&) const = default;
};

// Larger bodies are passed over: no recorder writes take data or marks of this size, and each
// body taken is held in memory.
inline constexpr std::uint32_t kMetadataBodyLimit = 16u << 20;

struct WaveMetadata {
  std::vector<CuePoint> Markers;  // in the file's order
  std::vector<std::uint8_t> Bext;  // the chunk's body, empty when the file has none
  std::vector<std::uint8_t> Ixml;
  std::vector<InfoTag> Info;
  std::vector<std::uint8_t> Id3;  // an `id3 ` chunk's body (an ID3v2 tag)
  std::vector<OversizedChunk> Oversized;  // read but not taken; never written
  bool empty() const { return Markers.empty() && Bext.empty() && Ixml.empty() && Info.empty() && Id3.empty(); }
  bool operator==(const WaveMetadata&) const = default;
};

// The bext body's TimeReference: the first frame's count of samples since midnight, 64 bits at
// byte 338 (after description 256, originator 32, its reference 32, date 10 and time 8).
inline constexpr std::size_t kBextTimeReferenceAt = 338;
inline constexpr std::size_t kBextMinimumSize = kBextTimeReferenceAt + 8;
// The fixed part a bext chunk has (version, UMID, loudness, reserved), before its coding history.
inline constexpr std::size_t kBextFixedSize = 602;
std::uint64_t BextTimeReference(std::span<const std::uint8_t> bext);
// Sets the time reference, first filling a shorter body with zeros to the fixed 602 bytes.
void SetBextTimeReference(std::vector<std::uint8_t>& bext, std::uint64_t frames);

// Takes what it knows from one top-level chunk's body into `metadata`: `cue `, `LIST` of form
// `adtl` or `INFO`, `bext`, `iXML`; other ids are passed over. Labels and notes join the cue
// points of their ids; ones that name no cue point are dropped.
void TakeMetadataChunk(const FourCc& id, std::span<const std::uint8_t> body, WaveMetadata& metadata);

// Walks the top-level chunks of a wave file from byte 12 up to the data chunk at `dataStart`
// (its first sample byte) and from the end of its `dataBytes` (and pad byte) to the end of the
// file, taking each chunk TakeMetadataChunk knows. A walk that leads nowhere ends quietly: what
// was read stays. Reads at offsets: the file's position stays where it was.
WaveMetadata ReadWaveMetadata(FileHandle& file, std::uint64_t dataStart, std::uint64_t dataBytes);

// The log line saying which of `oversized` no output carries ("+Not carried: iXML chunk of
// 17825792 bytes, over the 16777216 a chunk may have"), or nothing when there are none.
std::optional<std::string> NotCarriedLine(std::span<const OversizedChunk> oversized);

// The tag of a name a user gives (`artist`, `album`, `date`, `comment`, `genre`, `title`,
// `track`), or nothing for another name.
std::optional<FourCc> InfoTagOfName(std::string_view name);

}  // namespace k7
