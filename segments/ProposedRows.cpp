/*
 * Turns a silence report into rows of the segment table and log lines. The count is checked
 * against the table's limit first, then the table is emptied unless nothing is cut, and only after
 * that are the rows written. Each path that returns nothing leaves the cells and markRow alone.
 */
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
#include "segments/ToolkitCells.h"

namespace k7 {

// The number column is passed over because emptied rows keep their numbers, so a table fresh from
// ResetSegmentRows counts as holding none.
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
  if (report.FrameCount > 0) Log(toolkit, FloorLine(report, sampleRate));
  const int count = static_cast<int>(std::min<std::size_t>(report.Segments.size(), std::numeric_limits<int>::max()));
  if (count > toolkit.RowLimit()) {
    const std::string found = std::to_string(count);
    ShowError(toolkit, FillPattern(msg::kSilenceTooMany, found) + "\n" + FillPattern(msg::kSilencePastTable, found),
              msg::kErrorTitle);
    return std::nullopt;
  }
  // A detection that cuts nothing leaves the rows the user had: it says why and changes no row.
  const bool noCut =
      count == 0 || (withoutCut == WithoutCut::KeepRows && OneSegmentAtTheFloor(parameters, report));
  // Without this, old rows would stay behind the new ones: 3 segments over a table of 8 rows would
  // keep rows 3 to 7.
  if (!noCut) ResetSegmentRows(toolkit);
  if (report.ClicksIgnored > 0) {
    Log(toolkit, std::to_string(report.ClicksIgnored) + " clicks ignored: loud for at most " +
                     std::to_string(kClickMs) + " ms inside a silence");
  }
  if (report.NoiseBurstsIgnored > 0) {
    Log(toolkit, std::to_string(report.NoiseBurstsIgnored) + " noise bursts ignored: their energy stays near the floor's");
  }
  for (const FrameSpan& stray : report.Strays) {
    Log(toolkit, "passed over " + MsRange(stray, sampleRate) +
                     ": a short sound far quieter than the sounds on both sides of it");
  }
  for (const FrameSpan& dropped : report.Dropped) {
    Log(toolkit, "dropped " + MsRange(dropped, sampleRate) +
                     ": shorter than the minimum segment and far from any other sound");
  }
  if (noCut) {
    Log(toolkit, SummaryLine(parameters, report, sampleRate));
    return std::nullopt;
  }
  ToolkitCells cells{toolkit};
  std::int64_t previousEnd = 0;
  for (int row = 0; row < count; ++row) {
    const ProposedSegment& proposal = report.Segments[row];
    // Segments meeting in the middle of a silence meet on a frame; rounded outward to the
    // millisecond they would overlap by one, so the later one starts where the earlier ends.
    const std::int64_t start = std::max(FrameToMsDown(proposal.Segment.Start, sampleRate), previousEnd);
    // At 44100 Hz a cut at frame 1000 lies at 22.67 ms: the earlier segment ends at 23, the later
    // would start at 22 and is raised to 23.
    previousEnd = FrameToMsUp(proposal.Segment.End, sampleRate);
    toolkit.SetCellText(kStartColumn, row, std::to_string(start));
    toolkit.SetCellText(kEndColumn, row, std::to_string(previousEnd));
    // Needs both times in the cells, as it reads them back to choose the flag. It also writes the
    // row index as title, so TrackTitle's text has to follow it.
    CompleteMarkedRow(cells, row);
    toolkit.SetCellText(kTitleColumn, row, TrackTitle(row, count));
    Log(toolkit, "segment " + toolkit.CellText(kTitleColumn, row) + "  " + toolkit.CellText(kStartColumn, row) +
                     " - " + toolkit.CellText(kEndColumn, row) + " ms (sound " + MsRange(proposal.Sound, sampleRate) +
                     ")");
  }
  // With 3 rows filled in a table of 100 this gives 3, the first empty row; with all 100 filled it
  // stays on 99, the last.
  markRow = std::min(count, toolkit.RowCount() - 1);
  Log(toolkit, SummaryLine(parameters, report, sampleRate));
  return count;
}

}  // namespace k7
