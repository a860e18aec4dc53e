#pragma once
// Label files as audio editors export label tracks: one label a line, its start and end in
// seconds with a decimal point, then its text, the fields separated by tabs ("12.5\t20\tintro").
// A label whose start equals its end is a point: a cut point of the table.

#include <string>
#include <string_view>
#include <vector>

#include "segments/Marks.h"

namespace k7 {

inline constexpr std::string_view kNoLabel = "no label, so it gives no rows";

// UTF-8 text in. Lines without a tab may separate the fields by blanks. The text is all that
// follows the end's separator, tabs and blanks included. Blank lines and the "\"-lines that
// carry a label's frequency range are passed over. A text without a label (empty, or blank lines
// alone) is refused as a whole (line 0, kNoLabel): it would split nothing and say nothing.
ParsedMarks ParseLabels(std::string_view text);

// One line per row, LF-ended: "start\tend\ttitle" with the times in seconds, six decimals.
std::string FormatLabels(const std::vector<MarkRow>& rows);

}  // namespace k7
