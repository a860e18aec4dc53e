/*
 * Words a silence report for the user, together with the parameters behind it, and reads and
 * checks those parameters. ParseThreshold and SilenceParametersProblem serve the input side; the
 * rest build strings or answers from what they are given and hold no state. SummaryLine chooses
 * the closing line: it hands an empty result to NothingFoundLine, then asks OneSegmentAtTheFloor
 * whether a lone segment is suspect, and only then compares segments with the tracks asked for.
 * Levels the report lacks become kNoLevel, so a missing one needs no wording of its own.
 */
#include "analysis/SilenceProposals.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/Numbers.h"
#include "core/Timing.h"

namespace k7 {
namespace {

// Minus infinity stands in for a missing level: it prints as "-inf" and compares below every
// finite threshold.
constexpr double kNoLevel = -std::numeric_limits<double>::infinity();
// One segment this much of the file, with the floor this close under the threshold, is suspect.
constexpr double kNearlyAll = 0.9;
constexpr double kFloorNearDb = 10.0;

}  // namespace

// At 44100 Hz, frames 100 to 200 (2.27 to 4.54 ms) read "2 - 5 ms": rounding outwards keeps the
// whole span inside the printed range.
std::string MsRange(const FrameSpan& span, std::uint32_t sampleRate) {
  return std::to_string(FrameToMsDown(span.Start, sampleRate)) + " - " +
         std::to_string(FrameToMsUp(span.End, sampleRate)) + " ms";
}

std::string LevelsText(const SilenceReport& report, std::uint32_t sampleRate) {
  return "levels " + DbText(report.QuietestDb.value_or(kNoLevel)) + " to " + DbText(report.LoudestDb.value_or(kNoLevel)) +
         " dB, longest silence " + std::to_string(FrameToMsDown(report.LongestSilenceFrames, sampleRate)) + " ms";
}

std::string ParametersLine(const SilenceParameters& parameters, const SilenceReport& report) {
  std::string line = "threshold " + FormatFloat(report.ThresholdDb) + " dB (" +
                     (parameters.ThresholdDb ? "" : "auto, ") + "noise floor " +
                     DbText(report.FloorDb.value_or(kNoLevel)) + " dB), min silence " +
                     std::to_string(parameters.MinSilenceMs) + " ms, min segment " +
                     std::to_string(parameters.MinSegmentMs) + " ms, pad " + std::to_string(parameters.PadMs) + " ms";
  if (parameters.Tracks > 0) line += ", tracks " + std::to_string(parameters.Tracks);
  return line;
}

bool FewerTracksThanAsked(const SilenceParameters& parameters, const SilenceReport& report) {
  return parameters.Tracks > 0 && static_cast<std::int64_t>(report.Segments.size()) < parameters.Tracks;
}

std::string FloorLine(const SilenceReport& report, std::uint32_t sampleRate) {
  std::string line = "noise floor measured over " + std::to_string(report.FloorBlocks) + " quiet blocks of " +
                     MsRange(report.FloorSpan, sampleRate);
  // Each side is rounded down, so less than a millisecond left out on both sides adds no remark:
  // 47 frames at 48000 Hz count as 0.
  const std::int64_t before = FrameToMsDown(report.FloorSpan.Start, sampleRate);
  const std::int64_t after = FrameToMsDown(report.FrameCount - report.FloorSpan.End, sampleRate);
  if (before > 0 || after > 0) {
    line += " (" + std::to_string(before) + " ms before and " + std::to_string(after) +
            " ms after the recording left out)";
  }
  return line;
}

std::string GapLine(const GapCandidate& gap, const SilenceReport& report, std::uint32_t sampleRate) {
  std::string why;
  switch (gap.Verdict) {
    case GapVerdict::Cut: why = "cut"; break;
    case GapVerdict::Outside: why = "not cut: outside the sounds"; break;
    case GapVerdict::TooShort: why = "not cut: shorter than the minimum silence"; break;
    case GapVerdict::QuietPassage: why = "not cut: a quiet passage, its energy well above the floor's"; break;
    case GapVerdict::JoinsShortSound: why = "not cut: a sound beside it is shorter than the minimum segment"; break;
    case GapVerdict::NotAmongLongest: why = "not cut: longer silences made the tracks"; break;
  }
  // A peak of minus infinity makes this plus infinity, which is worded as digital silence; a
  // threshold of -40 dB and a peak of -52.5 dB give 12.5.
  const double below = report.ThresholdDb - gap.PeakDb;
  return "gap " + std::to_string(FrameToMsDown(gap.Span.Start, sampleRate)) + " ms, " +
         std::to_string(FrameToMsDown(gap.Span.End - gap.Span.Start, sampleRate)) + " ms long, peak " +
         (std::isinf(below) ? std::string("digital silence") : DbText(below) + " dB") + " below the threshold, energy " +
         DbText(gap.PowerDb) + " dB: " + why;
}

std::string TrackTitle(int index, int count) {
  // Count 120 gives width 3, so index 6 becomes "007". The min below keeps the unsigned
  // subtraction from wrapping when the number is wider than the count, such as index 99 of 5.
  const std::size_t width = std::max<std::size_t>(2, std::to_string(count).size());
  const std::string number = std::to_string(index + 1);
  return std::string(width - std::min(width, number.size()), '0') + number;
}

std::string SummaryLine(const SilenceParameters& parameters, const SilenceReport& report, std::uint32_t sampleRate) {
  const std::size_t count = report.Segments.size();
  if (count == 0) return NothingFoundLine(parameters, report, sampleRate);
  if (OneSegmentAtTheFloor(parameters, report)) {
    // OneSegmentAtTheFloor returned true, so there is exactly one segment and a finite floor;
    // front() and *FloorDb rely on that.
    const FrameSpan& only = report.Segments.front().Segment;
    const auto percent = static_cast<long long>(100.0 * static_cast<double>(only.End - only.Start) /
                                                static_cast<double>(report.FrameCount));
    // A floor far above the threshold (a typed one far down, or the automatic one at its
    // ceiling) is no floor near it: the noise itself is sound.
    const bool above = *report.FloorDb - report.ThresholdDb >= kFloorNearDb;
    // Threshold -60 dB and floor -45 dB differ by 15, so the floor is told as above; a floor of
    // -55 dB differs by 5 and is told as within the margin.
    std::string line = "no cut found: one segment covers " + std::to_string(percent) + "% of the file, and the noise floor of " +
                       DbText(*report.FloorDb) + " dB lies " +
                       (above ? std::string("above") : "within " + FormatFloat(kFloorNearDb) + " dB of") + " the ";
    if (parameters.ThresholdDb) {
      line += "threshold of " + FormatFloat(report.ThresholdDb) + " dB, so " +
              (above ? "the noise itself counts as sound" : "noise may hide the silences") +
              "; a higher threshold, or the automatic one, may find them; ";
    } else {
      line += "automatic threshold of " + FormatFloat(report.ThresholdDb) +
              " dB: the recording may hold no silence, or none quieter than its quiet passages; --gaps lists the quiet "
              "stretches considered, and a threshold typed between the floor and the sound may cut them; ";
    }
    return line + LevelsText(report, sampleRate);
  }
  // One segment is a full answer when one track, or no number, was asked for, so just a request
  // for two or more ends here.
  if (parameters.Tracks > 1 && count == 1) {
    return "no cut found: no silence of at least " +
           std::to_string(std::min(parameters.MinSilenceMs, kTrackSilenceMs)) +
           " ms lies between sounds, so there is one track, not " + std::to_string(parameters.Tracks) +
           "; --gaps lists the quiet stretches considered; " + LevelsText(report, sampleRate);
  }
  std::string line = std::to_string(count) + " segments, " + std::to_string(report.Dropped.size()) +
                     " short sounds dropped; " + LevelsText(report, sampleRate);
  // N segments have N - 1 silences between them: 3 segments for 5 tracks read "only 2 silences
  // found for 5 tracks". A lone segment short of the tracks has returned above, so count - 1 is at
  // least 1.
  if (parameters.Tracks > 0 && static_cast<std::int64_t>(count) < parameters.Tracks) {
    line = "only " + std::to_string(count - 1) + " silences found for " + std::to_string(parameters.Tracks) +
           " tracks: " + line;
  }
  return line;
}

std::optional<double> ParseThreshold(std::string_view text) {
  std::string word;
  for (const char c : text) {
    // The cast matters: tolower is undefined for a negative char, which a byte of non-ASCII text
    // may be.
    if (c != ' ') word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (word == "auto") return std::nullopt;
  // The stripped word served the comparison alone; the number is read from the text as typed,
  // spaces included.
  return StrToFloat(text);
}

std::optional<std::string> SilenceParametersProblem(const SilenceParameters& parameters) {
  if (parameters.ThresholdDb && !std::isfinite(*parameters.ThresholdDb)) {
    return "the threshold must be auto or a finite level in dB";
  }
  if (parameters.MinSilenceMs <= 0) return "the minimum silence must be at least 1 ms";
  if (parameters.Tracks < 0) return "the number of tracks must not be negative";
  return std::nullopt;
}

std::string DbText(double db) {
  // Handled apart because printf may spell infinity as "inf" or "infinity", depending on the C
  // library.
  if (std::isinf(db)) return db < 0 ? "-inf" : "inf";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", db);
  return text;
}

bool OneSegmentAtTheFloor(const SilenceParameters& parameters, const SilenceReport& report) {
  if (parameters.Tracks == 1 || report.Segments.size() != 1 || !report.FloorDb || std::isinf(*report.FloorDb)) {
    return false;
  }
  const FrameSpan& only = report.Segments.front().Segment;
  // 950 of 1000 frames pass the 0.9 share. The level difference is signed: threshold -50 and floor
  // -55 give 5 and pass, and so does a finite floor above the threshold.
  return static_cast<double>(only.End - only.Start) >= kNearlyAll * static_cast<double>(report.FrameCount) &&
         report.ThresholdDb - *report.FloorDb < kFloorNearDb;
}

std::string NothingFoundLine(const SilenceParameters& parameters, const SilenceReport& report,
                             std::uint32_t sampleRate) {
  const std::string threshold = FormatFloat(report.ThresholdDb) + " dB";
  std::string why;
  // The order carries meaning: each branch presumes that those before it failed. An empty source
  // is caught first, since a missing level would otherwise read as digital silence.
  if (report.FrameCount == 0) {
    why = "the source holds no samples";
  } else if (report.LoudestDb.value_or(kNoLevel) == kNoLevel) {
    why = "every sample is zero (digital silence)";
  } else if (report.LoudestDb.value_or(kNoLevel) < report.ThresholdDb) {
    why = parameters.ThresholdDb ? "every block is below the threshold of " + threshold
                                 : "no block stands " + FormatFloat(kAutoThresholdMarginDb) +
                                       " dB above the noise floor (automatic threshold " + threshold + ")";
  } else if (report.Dropped.empty()) {
    why = "only clicks reach the threshold of " + threshold + " (loud for at most " + std::to_string(kClickMs) +
          " ms)";
  } else {
    why = "every sound is shorter than the minimum segment of " + std::to_string(parameters.MinSegmentMs) +
          " ms and far from any other";
  }
  return "no segment found: " + why + "; " + LevelsText(report, sampleRate);
}

}  // namespace k7
