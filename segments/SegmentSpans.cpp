/*
 * Reads table rows as time spans and writes a moved edge back as cell text. A cell that does not
 * parse counts as absent rather than stopping the walk, so a half-typed row does not keep the
 * others from showing.
 */
#include "segments/SegmentSpans.h"

#include "core/Numbers.h"
#include "core/PlatformError.h"
#include "core/Toolkit.h"
#include "segments/SegmentTable.h"

namespace k7 {
namespace {

// The cell's whole number, read as the handlers read it, or nothing.
std::optional<std::int64_t> CellNumber(const Toolkit& toolkit, int col, int row) {
  const std::string text = toolkit.CellText(col, row);
  if (text.empty()) return std::nullopt;
  try {
    return StrToInt(text);
  } catch (const PlatformError&) {
    return std::nullopt;
  }
}

}  // namespace

std::vector<SegmentSpan> ReadSegmentSpans(const Toolkit& toolkit) {
  std::vector<SegmentSpan> spans;
  for (int row = 0; row < toolkit.RowCount(); ++row) {
    const std::optional<std::int64_t> start = CellNumber(toolkit, kStartColumn, row);
    // The walk goes on past a row without a start, and one without an end still gives a span.
    if (!start) continue;
    const std::string flag = toolkit.CellText(kFlagColumn, row);
    spans.push_back({row, *start, CellNumber(toolkit, kEndColumn, row), flag == "WRITE", flag == "ignore",
                     toolkit.CellText(kTitleColumn, row)});
  }
  return spans;
}

void MoveSegmentEdge(Toolkit& toolkit, int row, SpanEdge edge, std::int64_t ms) {
  toolkit.SetCellText(edge == SpanEdge::Start ? kStartColumn : kEndColumn, row, std::to_string(ms));
  const std::optional<std::int64_t> start = CellNumber(toolkit, kStartColumn, row);
  const std::optional<std::int64_t> end = CellNumber(toolkit, kEndColumn, row);
  // A start moved to 500 with the end at 500 gives "ignore"; with either number missing the flag
  // stays as it was.
  if (start && end) toolkit.SetCellText(kFlagColumn, row, *start < *end ? "WRITE" : "ignore");
}

}  // namespace k7
