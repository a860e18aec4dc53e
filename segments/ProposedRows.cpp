#include "segments/ProposedRows.h"

#include <algorithm>
#include <limits>
#include <string>

#include "analysis/SilenceProposals.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Timing.h"
#include "core/Toolkit.h"
#include "segments/SegmentTable.h"

namespace k7 {

bool TableHoldsRows(const Toolkit& toolkit) {
  for (int row = 0; row < toolkit.RowCount(); ++row) {
    for (int col = kFlagColumn; col <= kTitleColumn; ++col) {
      if (!toolkit.CellText(col, row).empty()) return true;
    }
  }
  return false;
}

std::optional<int> FillProposedRows(std::int32_t& markRow, Toolkit& toolkit, const SilenceParameters& parameters,
                                    const SilenceReport& report, std::uint32_t sampleRate, WithoutCut withoutCut) {
  Log(toolkit, "+Find silence");
  Log(toolkit, ParametersLine(parameters, report));
  const int count = static_cast<int>(std::min<std::size_t>(report.Segments.size(), std::numeric_limits<int>::max()));
  if (count > toolkit.RowCount()) {
    ShowError(toolkit, FillPattern(msg::kSilenceTooMany, std::to_string(count)), msg::kErrorTitle);
    return std::nullopt;
  }
  // A detection that cuts nothing leaves the rows the user had: it says why and changes no row.
  const bool noCut =
      count == 0 || (withoutCut == WithoutCut::KeepRows && OneSegmentAtTheFloor(parameters, report));
  if (!noCut) ResetSegmentRows(toolkit);
  if (report.ClicksIgnored > 0) {
    Log(toolkit, std::to_string(report.ClicksIgnored) + " clicks ignored: loud for at most " +
                     std::to_string(kClickMs) + " ms inside a silence");
  }
  for (const FrameSpan& dropped : report.Dropped) {
    Log(toolkit, "dropped " + MsRange(dropped, sampleRate) +
                     ": shorter than the minimum segment and far from any other sound");
  }
  if (noCut) {
    Log(toolkit, SummaryLine(parameters, report, sampleRate));
    return std::nullopt;
  }
  for (int row = 0; row < count; ++row) {
    const ProposedSegment& proposal = report.Segments[row];
    toolkit.SetCellText(kStartColumn, row, std::to_string(FrameToMsDown(proposal.Segment.Start, sampleRate)));
    toolkit.SetCellText(kEndColumn, row, std::to_string(FrameToMsUp(proposal.Segment.End, sampleRate)));
    CompleteMarkedRow(toolkit, row);
    toolkit.SetCellText(kTitleColumn, row, TrackTitle(row, count));
    Log(toolkit, "segment " + toolkit.CellText(kTitleColumn, row) + "  " + toolkit.CellText(kStartColumn, row) +
                     " - " + toolkit.CellText(kEndColumn, row) + " ms (sound " + MsRange(proposal.Sound, sampleRate) +
                     ")");
  }
  markRow = std::min(count, toolkit.RowCount() - 1);
  Log(toolkit, SummaryLine(parameters, report, sampleRate));
  return count;
}

}  // namespace k7
