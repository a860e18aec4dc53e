#pragma once
// The tags of a LIST/INFO as an ID3v2.4 tag, for players that read only that: the body of an
// `id3 ` chunk.

#include <cstdint>
#include <vector>

#include "core/WaveMetadata.h"

namespace k7 {

// INAM, IART, IPRD, ITRK, ICRD, ICMT, IGNR and ISFT as TIT2, TPE1, TALB, TRCK, TDRC, COMM,
// TCON and TSSE, in UTF-8 (ISO-8859-1 for a text that is not UTF-8); other tags are left out. Empty when none is known.
std::vector<std::uint8_t> EncodeId3Tag(const std::vector<InfoTag>& tags);

}  // namespace k7
