#pragma once
// Two rows of a split that would write one file: the second would replace the first's output
// with --overwrite, or be refused after the first was written without it. Found before anything
// is written.

#include <functional>
#include <optional>
#include <string>

namespace k7 {

struct WaveHeader;
class Toolkit;

// The first two "WRITE" rows the walk reaches whose names (`outputName` of the row: its title,
// or what a name template makes of it) name one file in the shown directory (directly or
// through one's own link, which the writer follows), as `row 1 "a" and row 3 "A" name one
// file: DIR/a.wav`; nothing when there are
// none. `ignoresCase` compares the names with their ASCII letters' case folded
// (IgnoresLetterCase of the directory). Rows the writer passes over (a title that names no file,
// a range it cannot cut) write nothing and clash with none; the walk ends at a cell that is not
// a whole number, where the run itself ends.
std::optional<std::string> SameOutputRows(const Toolkit& toolkit, const WaveHeader& header, bool ignoresCase,
                                          const std::function<std::string(int row)>& outputName);

}  // namespace k7
