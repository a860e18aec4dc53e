#include "analysis/SilenceProposals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/EditorState.h"
#include "core/Numbers.h"
#include "core/Toolkit.h"
#include "segments/Marking.h"

namespace k7 {
namespace {

std::string MsRange(const FrameSpan& span, std::uint32_t sampleRate) {
  return std::to_string(FrameToMsDown(span.Start, sampleRate)) + " - " +
         std::to_string(FrameToMsUp(span.End, sampleRate)) + " ms";
}

constexpr double kNoLevel = -std::numeric_limits<double>::infinity();

std::string LevelsText(const SilenceReport& report, std::uint32_t sampleRate) {
  return "levels " + DbText(report.QuietestDb.value_or(kNoLevel)) + " to " + DbText(report.LoudestDb.value_or(kNoLevel)) +
         " dB, longest silence " + std::to_string(FrameToMsDown(report.LongestSilenceFrames, sampleRate)) + " ms";
}

}  // namespace

std::string DbText(double db) {
  if (std::isinf(db)) return "-inf";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", db);
  return text;
}

bool TableHoldsRows(const Toolkit& toolkit) {
  for (int row = 0; row < toolkit.RowCount(); ++row) {
    for (int col = kFlagColumn; col <= kTitleColumn; ++col) {
      if (!toolkit.CellText(col, row).empty()) return true;
    }
  }
  return false;
}

int FillProposedRows(EditorState& state, Toolkit& toolkit, const SilenceParameters& parameters,
                     const SilenceReport& report, std::uint32_t sampleRate) {
  ClearSegmentTable(state, toolkit);
  Log(toolkit, "+Find silence");
  Log(toolkit, "threshold " + FormatFloat(parameters.ThresholdDb) + " dB, min silence " +
                   std::to_string(parameters.MinSilenceMs) + " ms, min segment " +
                   std::to_string(parameters.MinSegmentMs) + " ms, pad " + std::to_string(parameters.PadMs) + " ms");
  for (const FrameSpan& dropped : report.Dropped) {
    Log(toolkit, "dropped " + MsRange(dropped, sampleRate) + ": shorter than the minimum segment");
  }
  const int rows = static_cast<int>(std::min<std::size_t>(report.Segments.size(), toolkit.RowCount()));
  for (int row = 0; row < rows; ++row) {
    const ProposedSegment& proposal = report.Segments[row];
    toolkit.SetCellText(kStartColumn, row, std::to_string(FrameToMsDown(proposal.Segment.Start, sampleRate)));
    toolkit.SetCellText(kEndColumn, row, std::to_string(FrameToMsUp(proposal.Segment.End, sampleRate)));
    CompleteMarkedRow(toolkit, row);
    Log(toolkit, "segment " + toolkit.CellText(kTitleColumn, row) + "  " + toolkit.CellText(kStartColumn, row) +
                     " - " + toolkit.CellText(kEndColumn, row) + " ms (sound " + MsRange(proposal.Sound, sampleRate) +
                     ")");
  }
  if (rows < static_cast<int>(report.Segments.size())) {
    Log(toolkit, std::to_string(report.Segments.size() - rows) + " more segments do not fit in the table, from " +
                     MsRange(report.Segments[rows].Segment, sampleRate));
  }
  state.MarkRow = std::min(rows, toolkit.RowCount() - 1);
  Log(toolkit, rows == 0 ? NothingFoundLine(parameters, report, sampleRate)
                         : std::to_string(report.Segments.size()) + " segments, " +
                               std::to_string(report.Dropped.size()) + " short sounds dropped; " +
                               LevelsText(report, sampleRate));
  return rows;
}

std::string NothingFoundLine(const SilenceParameters& parameters, const SilenceReport& report,
                             std::uint32_t sampleRate) {
  std::string why;
  if (report.FrameCount == 0) {
    why = "the source holds no samples";
  } else if (report.LoudestDb.value_or(kNoLevel) < parameters.ThresholdDb) {
    why = "every block is below the threshold of " + FormatFloat(parameters.ThresholdDb) + " dB";
  } else {
    why = "every sound is shorter than the minimum segment of " + std::to_string(parameters.MinSegmentMs) + " ms";
  }
  return "no segment found: " + why + "; " + LevelsText(report, sampleRate);
}

}  // namespace k7
