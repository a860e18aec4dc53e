#pragma once
// The layout of a segment whose blocks are shared with its source: a JUNK chunk before the data
// chunk, sized so that the segment's first byte lies at the same offset within a page in the
// output as in the source, as a file system needs to share whole blocks. Readers pass over a
// JUNK chunk as over any chunk they do not know (RF64-ready writers reserve one in the same
// place).

#include <cstdint>
#include <vector>

namespace k7 {

// `header` (EncodeWaveHeader's, whose last 8 bytes are the data chunk's header) with the JUNK
// chunk inserted before its data chunk and the RIFF size (the ds64 chunk's for RF64) counting it,
// for a segment whose first byte lies at `sourceOffset` in the source. `header` unchanged when
// no JUNK chunk can line them up (an odd offset, as every chunk is of even length) or the 32-bit
// RIFF size cannot count it.
std::vector<std::uint8_t> AlignedWaveHeader(std::vector<std::uint8_t> header, std::int64_t sourceOffset);

}  // namespace k7
