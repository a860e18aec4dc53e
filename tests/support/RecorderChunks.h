#pragma once
// A take as a field recorder writes it: bext with its timecode and iXML before the data, the
// mark button's cue points with their labels, a region and INFO tags after it.

#include <cstdint>
#include <string>

namespace k7::test {

struct RecorderTake {
  std::uint64_t dataStart = 0;  // the first sample byte
  std::uint64_t dataBytes = 0;
  std::uint64_t timeReference = 0;
  std::string ixml;
};

// Writes 2 s of 48 kHz 16-bit stereo counting bytes with cue points at frames 24000 ("verse",
// with the note "first take"), 48000 (the region "chorus", 24000 frames long) and 90000 (no
// label), a bext whose TimeReference is 10:00:00 at 48 kHz, an iXML and the tags IART
// "Field Band" and INAM "Take 7".
RecorderTake WriteRecorderTake(const std::string& path);

}  // namespace k7::test
