#pragma once
// The metadata an output carries, as chunks to stand between its fmt and data chunks.

#include <cstdint>
#include <string>
#include <vector>

#include "core/RowTags.h"
#include "core/WaveMetadata.h"

namespace k7 {

// What a segment [firstFrame, firstFrame + frames) of a source with `source`'s metadata keeps:
// the cue points inside it and the regions starting inside it (cut at its end), shifted to its
// start with their labels; the bext with its TimeReference advanced by firstFrame; the iXML
// and the tags as they are, but for the title and track number of the whole.
WaveMetadata SegmentMetadata(const WaveMetadata& source, std::uint64_t firstFrame, std::uint64_t frames);

// Sets tag `id` to `text`, in place of any it had; an empty text removes it. A NUL in the text
// is written "\x00", so that no reader cuts the text there.
void SetInfoTag(WaveMetadata& metadata, const FourCc& id, const std::string& text);

// A row's tags over those `metadata` holds (the source's): IART its performer, else its
// sheet's; IPRD its album; ICRD its date, else its sheet's. An empty field keeps what was there;
// the title is the caller's, who knows the row's cells.
void ApplyRowTags(WaveMetadata& metadata, const RowTags& tags);

// The chunks of `metadata`, each padded to an even length, in the order recorders write them:
// bext, iXML, LIST/INFO, id3, cue, LIST/adtl (without the cue points past 32-bit frames).
// Empty for empty metadata, so that an output of a source without any keeps its classic
// 44-byte header.
std::vector<std::uint8_t> EncodeMetadataChunks(const WaveMetadata& metadata);

}  // namespace k7
