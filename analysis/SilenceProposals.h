#pragma once
// What a silence detection gives the user: the segment table filled with its proposals, and the
// log lines that say what was found or why nothing was.

#include <cstdint>
#include <string>

#include "analysis/SilenceDetector.h"

namespace k7 {

struct EditorState;
class Toolkit;

// True when some row of the table holds anything besides its number.
bool TableHoldsRows(const Toolkit& toolkit);

// Empties the table, then writes each proposed segment into rows 0, 1, ... as an end mark
// completes a row (start and end in milliseconds, "WRITE", the row index as title), logging
// "+Find silence", the parameters, one line per proposal, one per dropped sound and a summary.
// MarkRow then follows the last row filled, as after loading a list. Proposals beyond the table
// are logged as not filled. Returns the number of rows filled.
int FillProposedRows(EditorState& state, Toolkit& toolkit, const SilenceParameters& parameters,
                     const SilenceReport& report, std::uint32_t sampleRate);

// Why nothing was proposed, with the quietest and loudest levels and the longest silence.
std::string NothingFoundLine(const SilenceParameters& parameters, const SilenceReport& report,
                             std::uint32_t sampleRate);

// A level in dBFS with one decimal, "-inf" for digital silence.
std::string DbText(double db);

}  // namespace k7
