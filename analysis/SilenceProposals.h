#pragma once
// What a silence detection gives the user: the segment table filled with its proposals, and the
// log lines that say what was found or why nothing was.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/SilenceDetector.h"

namespace k7 {

struct EditorState;
class Toolkit;

// The threshold as typed: "auto" (in any case) for the automatic one, otherwise a number read
// as the window reads real numbers (PlatformError when it is none).
std::optional<double> ParseThreshold(std::string_view text);

// What makes the parameters unusable, or nothing: a minimum silence below 1 ms, a threshold
// that is not a finite level, a negative number of tracks.
std::optional<std::string> SilenceParametersProblem(const SilenceParameters& parameters);

// True when the table holds rows: some row holds anything besides its number.
bool TableHoldsRows(const Toolkit& toolkit);

// True when detection by silences found one segment covering nearly the whole file, and the
// noise floor sits so close to the threshold that the noise may have hidden the silences.
bool OneSegmentAtTheFloor(const SilenceParameters& parameters, const SilenceReport& report);

// Logs "+Find silence" and the parameters with the threshold used. More proposals than the
// table's rows are refused with a box, the table left as it was. Otherwise empties the table,
// then writes each proposed segment into rows 0, 1, ... as an end mark completes a row (start
// and end in milliseconds, "WRITE"), titled "01", "02", ... (as wide as the count, at least two
// digits), logging one line per proposal, clicks ignored, dropped sounds and a summary, or why
// nothing or too little was found. MarkRow then follows the last row filled, as after loading a
// list. Returns the number of rows filled.
int FillProposedRows(EditorState& state, Toolkit& toolkit, const SilenceParameters& parameters,
                     const SilenceReport& report, std::uint32_t sampleRate);

// Why nothing was proposed, with the quietest and loudest levels and the longest silence.
std::string NothingFoundLine(const SilenceParameters& parameters, const SilenceReport& report,
                             std::uint32_t sampleRate);

// A level in dBFS with one decimal, "-inf" for digital silence.
std::string DbText(double db);

}  // namespace k7
