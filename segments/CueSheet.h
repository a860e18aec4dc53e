#pragma once
// CUE sheets: a FILE line naming the sound, then per TRACK its TITLE and "INDEX 01 mm:ss:ff",
// 75 frames a second. A track runs from its INDEX 01 to the next track's; the last to the end
// of the sound.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Timing.h"
#include "segments/Marks.h"

namespace k7 {

// The reason of the error ParseCueSheet gives a text without any TRACK (with line 0): such a
// text is no CUE sheet (a label file, an empty file).
inline constexpr std::string_view kNoTrack = "no TRACK, so it is not a CUE sheet";

// UTF-8 text in. Keywords are read in any case; INDEX 00 (a pregap) and every line but FILE,
// TRACK, TITLE, PERFORMER, INDEX, "REM DATE" and "REM MS" are passed over. A track's TITLE,
// PERFORMER and REM DATE are its own (Mark's Title and Tags); those before the first TRACK are
// the sheet's, which every track carries as album, artist and date (RowTags). Refused: a second FILE line, a TRACK
// without INDEX 01, an INDEX time that is not mm:ss:ff, a text without TRACK, and tracks whose
// tags (the sheet's counted in each) pass 16 MiB in all.
// "REM MS start end" in a track (written by FormatCueSheet) gives its exact times, which
// frames cannot hold, a start before the source's included; it counts only while INDEX 01
// still falls on CueIndexFrame of its start.
ParsedMarks ParseCueSheet(std::string_view text);

// A sheet naming `soundFileName` with every row as a track: its title, its performer and date
// where it has them, "REM MS start end" and CueIndexFrame of its start as INDEX 01; the first
// row's sheet fields (album, artist, date) before the FILE line. LF-ended lines. The name must
// pass CanNameInFileLine.
std::string FormatCueSheet(const std::vector<MarkRow>& rows, const std::string& soundFileName);

// False for a name a FILE line cannot hold: one with a quote, which would end it early, or with
// a control character (a line end would start a line of its own), or that is not UTF-8 (the
// sheet is UTF-8, and its reader refuses a line of another encoding).
bool CanNameInFileLine(std::string_view name);

// The INDEX 01 frame of a start: the nearest frame, but none before the first frame nor past
// the last whose millisecond lies in the 32-bit range.
std::int64_t CueIndexFrame(std::int32_t ms);

}  // namespace k7
