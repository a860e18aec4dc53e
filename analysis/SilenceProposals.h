#pragma once
// What a silence detection tells the user, as plain text: its parameters, each proposal's
// range and title, and what was found or why nothing was. segments/ProposedRows puts the
// proposals in the segment table.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/SilenceDetector.h"

namespace k7 {

// The threshold as typed: "auto" (in any case) for the automatic one, otherwise a number read
// as the window reads real numbers (PlatformError when it is none).
std::optional<double> ParseThreshold(std::string_view text);

// What makes the parameters unusable, or nothing: a minimum silence below 1 ms, a threshold
// that is not a finite level, a negative number of tracks.
std::optional<std::string> SilenceParametersProblem(const SilenceParameters& parameters);

// True when the detection found one segment covering nearly the whole file, and the noise floor
// sits so close to the threshold that the noise may have hidden the silences (never when one
// track was asked for).
bool OneSegmentAtTheFloor(const SilenceParameters& parameters, const SilenceReport& report);

// True when a number of tracks was asked for and fewer were found.
bool FewerTracksThanAsked(const SilenceParameters& parameters, const SilenceReport& report);

// Where the floor was measured: the line logged after the parameters.
std::string FloorLine(const SilenceReport& report, std::uint32_t sampleRate);

// One line per candidate gap: where it is, how long, its level under the threshold, and
// whether it was cut or why not.
std::string GapLine(const GapCandidate& gap, const SilenceReport& report, std::uint32_t sampleRate);

// The parameters with the threshold used: the line logged before the proposals.
std::string ParametersLine(const SilenceParameters& parameters, const SilenceReport& report);

// A span in milliseconds, "start - end ms", the start rounded down and the end up.
std::string MsRange(const FrameSpan& span, std::uint32_t sampleRate);

// The levels met and the longest silence, as the summary lines end.
std::string LevelsText(const SilenceReport& report, std::uint32_t sampleRate);

// The title of proposal `index` (from 0) of `count`: "01", "02", ..., numbers from 1, as wide
// as the count and at least two digits, so that the written files sort in order.
std::string TrackTitle(int index, int count);

// The line logged after the proposals: how many segments and dropped sounds, or why nothing
// or too little was found ("no cut found", "only K silences found for N tracks").
std::string SummaryLine(const SilenceParameters& parameters, const SilenceReport& report, std::uint32_t sampleRate);

// Why nothing was proposed, with the quietest and loudest levels and the longest silence.
std::string NothingFoundLine(const SilenceParameters& parameters, const SilenceReport& report,
                             std::uint32_t sampleRate);

// A level in dBFS with one decimal, "-inf" for digital silence.
std::string DbText(double db);

}  // namespace k7
