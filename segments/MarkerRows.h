#pragma once
// A source's own cue points and regions as marks: a region is a row of its own, a point a cut
// point, as a label file's are.

#include <cstdint>
#include <string>
#include <vector>

#include "core/WaveMetadata.h"
#include "segments/Marks.h"

namespace k7 {

// The marks of `markers` in the order of their positions (frames at `sampleRate`, rounded to
// the nearest millisecond), titled by their labels (as UTF-8: a label in Shift-JIS or Latin-1
// decoded); an empty title stays empty (the table numbers it). More than kMostMarks markers are
// refused as a file's marks are, at line kMostMarks + 1, before any mark is made.
ParsedMarks MarksOfMarkers(const std::vector<CuePoint>& markers, std::uint32_t sampleRate);

// "+markers 12: 3 regions, 9 points": what a source's markers are, as its open logs them.
std::string MarkersSummary(const std::vector<CuePoint>& markers);
// ` 2 region 1000 ms to 1500 ms (frame 48000, 24000 frames) "chorus"`: one marker, its label
// escaped; milliseconds truncated.
std::string MarkerLine(const CuePoint& point, std::uint32_t sampleRate);

}  // namespace k7
