#pragma once
// CUE sheets: a FILE line naming the sound, then per TRACK its TITLE and "INDEX 01 mm:ss:ff",
// 75 frames a second. A track runs from its INDEX 01 to the next track's; the last to the end
// of the sound.

#include <string>
#include <string_view>
#include <vector>

#include "segments/Marks.h"

namespace k7 {

inline constexpr int kCueFramesPerSecond = 75;

// UTF-8 text in. Keywords are read in any case; INDEX 00 (a pregap) and every line but FILE,
// TRACK, TITLE, INDEX and "REM MS" are passed over. Refused: a second FILE line, a TRACK
// without INDEX 01, an INDEX time that is not mm:ss:ff.
// "REM MS start end" in a track (written by FormatCueSheet) gives its exact times, which
// frames cannot hold; it counts only while INDEX 01 still falls on the frame of its start.
ParsedMarks ParseCueSheet(std::string_view text);

// A sheet naming `soundFileName` with every row as a track: its title, "REM MS start end" and
// its start as INDEX 01, rounded to the nearest frame. LF-ended lines.
std::string FormatCueSheet(const std::vector<MarkRow>& rows, const std::string& soundFileName);

// CUE frames as milliseconds, frames × 1000 / 75 rounded to the nearest; and back.
std::int64_t FramesToMs(std::int64_t frames);
std::int64_t MsToFrames(std::int64_t ms);

}  // namespace k7
