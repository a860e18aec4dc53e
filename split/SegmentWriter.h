#pragma once
// Writes one segment of the split source, given in milliseconds of playback position, as a wave
// file of its own (or as raw sample bytes), with exactly the segment's bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/RowTags.h"
#include "core/WaveMetadata.h"

namespace k7 {

struct WaveHeader;
class DeferredCommits;
class FileHandle;
class SourceHoles;
class Toolkit;
class WorkProgress;

struct SegmentRange {
  std::int32_t StartMs = 0;
  std::int32_t EndMs = 0;  // exclusive
};

struct SplitOptions {
  bool RawData = false;    // no header: the sample bytes alone
  bool SwapBytes = false;  // exchange the two bytes of every byte pair
  // Share the source's blocks where the file system can (AlignedWaveHeader's JUNK chunk lines
  // the data up); unchanged bytes only, so not with SwapBytes.
  bool ShareBlocks = false;
};

// How a split names and tags its outputs beyond the designed <title>.wav.
struct SplitOutputs {
  std::vector<InfoTag> Tags;  // in every output's LIST/INFO, over the source's own
  // Each output's INAM and ITRK (its row's title and number) and its row's own tags (a CUE
  // sheet's performer, album and date).
  bool TitleTags = false;
  std::string NameTemplate;   // ExpandNameTemplate's, %a the output's IART; empty: the title
  bool Id3 = false;           // the tags again as an `id3 ` chunk
  // ISFT, the program that wrote the output, in every output that carries tags of the split's;
  // none where its Id is empty.
  InfoTag Software;
};

// ISFT: the program and its version, which every tagged output names, the window's and the
// command line's alike.
InfoTag SoftwareTag();

// The caller's state that a split reads and changes, referred to for the length of one call:
// RunSplit parses the source into Header and DataStart, WriteSegment cuts from what they say.
struct SplitState {
  WaveHeader& Header;
  std::int64_t& DataStart;    // byte offset of the source's first sample
  bool ExtendedMode = false;  // an existing output is replaced rather than kept
};

// What one output of a split carries besides its sound: the source's metadata (each segment
// keeps its share), the split's tags and its row's title, number (from 1) and tags.
struct SegmentMetadataSource {
  const WaveMetadata* Source = nullptr;
  const SplitOutputs* Tagging = nullptr;
  std::string Title;
  int Track = 0;
  RowTags Row{};
};

// The tags of one output over `metadata` (its share of the source's): the row's over the
// source's (ApplyRowTags), the split's over the row's, the split's Software where either gave
// any (or titles, or id3 are asked for), then INAM the row's title where the
// split asks for titles or the row is a track titled by its sheet, and ITRK its number where the
// split asks for titles.
void TagSegment(WaveMetadata& metadata, const SegmentMetadataSource& from);

// Byte offset within the sample data of a position: ms × 0.001 × rate in double precision,
// truncated to whole frames, times the frame size; an offset beyond the 64-bit range saturates.
// The byte offset from the first sample where a segment ending at `endMs` ends: that time's
// offset, but no further than the source's last whole frame (a source cut mid-frame).
std::int64_t SegmentEndByte(std::int32_t endMs, const WaveHeader& header);

std::int64_t MsToByteOffset(std::int32_t ms, std::uint32_t sampleRate, std::uint16_t blockAlign);

// Exchanges bytes 2i and 2i + 1 for every whole pair; an odd last byte stays. Returns count.
std::size_t SwapBytePairs(std::uint8_t* buffer, std::size_t count);

// Why WriteSegment passes over a range without writing it, or nothing when it writes it: a
// start before the source, a start not before the end, a start at or past the end of the source's sample data.
std::optional<std::string> RangeRefusal(const SegmentRange& range, const WaveHeader& header);

// What WriteSegment returns when the output could not be written ("Cannot write output file":
// a full disk, an I/O error), which no later segment would escape.
inline constexpr int kSegmentWriteFailed = -2;
// What WriteSegment returns when the source could not be read ("Cannot read wave file": an I/O
// error, not its end), a failing disk that later segments are not read from either.
inline constexpr int kSegmentReadFailed = -3;

// Writes the segment of the open source (parsed, so that state's Header and DataStart
// describe it) to outputPath, logging each stage. 0 when written, kSegmentWriteFailed when the
// writing failed, kSegmentReadFailed when reading the source failed, -1 on every other early
// stop and failure; a failure leaves no file and any earlier file at outputPath untouched. The
// bytes are reported to `progress`; a stop it asks for ends the copy and drops the file, as a
// failure does. `rowName` ("row N \"TITLE\"") leads the second line of a box about the output.
// The output carries the metadata of the source's that falls inside the segment (cue points,
// regions, bext with its time advanced, iXML, tags) with the split's tags; an output of a
// source without any, split without tags, keeps the classic header. Within a run (`run`), an
// output that replaces an existing file is written whole and handed to run's Replacing to be
// committed later, and 0 returned.
struct SplitRunShared;
int WriteSegment(const SegmentRange& range, const std::string& outputPath, FileHandle& source,
                 const SplitOptions& options, SplitState state, Toolkit& toolkit,
                 WorkProgress* progress = nullptr, const std::string& rowName = {},
                 const SegmentMetadataSource& metadata = {}, SplitRunShared* run = nullptr);

// What the rows of one run share: the outputs that replace files, committed after the walk, and
// what has been learnt of the source's holes (on tmpfs each question walks the rest of the file),
// which stays true as the source does not change during the run. Holes looks into the source.
struct SplitRunShared {
  DeferredCommits& Replacing;
  SourceHoles& Holes;
};

}  // namespace k7
