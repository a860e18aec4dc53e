#pragma once
// The segment table filled with the proposals of a silence detection, and the log lines that
// say what was found or why nothing was.

#include <cstdint>
#include <optional>

#include "analysis/SilenceDetector.h"

namespace k7 {

class Toolkit;

// What a detection that finds one segment and no cut does to the table: the window keeps the
// rows the user had; the command line shows the one segment, which it prints.
enum class WithoutCut { KeepRows, FillTheSegment };

// True when the table holds rows: some row holds anything besides its number.
bool TableHoldsRows(const Toolkit& toolkit);

// Logs "+Find silence" and the parameters with the threshold used. More proposals than the
// table takes (RowLimit) are refused with a box that ends pointing at the command line, the
// table left as it was, as are no proposals, and one
// segment over a file whose noise floor lies near the threshold when `withoutCut` keeps the
// rows; those log why. Otherwise empties the table,
// then writes each proposed segment into rows 0, 1, ... as an end mark completes a row (start
// and end in milliseconds, "WRITE"), titled "01", "02", ... (as wide as the count, at least two
// digits), logging one line per proposal, clicks ignored, dropped sounds and a summary, or why
// nothing or too little was found. `markRow` (the row the next mark goes to) then follows the
// last row filled, as after loading a list. Returns the number of rows filled, or nothing when
// the table was left as it was; an emptied table takes the join list the grid showed with it
// (the caller forgets it).
std::optional<int> FillProposedRows(std::int32_t& markRow, Toolkit& toolkit, const SilenceParameters& parameters,
                                    const SilenceReport& report, std::uint32_t sampleRate, WithoutCut withoutCut);

}  // namespace k7
