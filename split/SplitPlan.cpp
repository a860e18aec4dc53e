/*
 * Sums the split's sample bytes from the table and the header alone, without opening the source.
 * Row times become byte offsets through the conversions in core and the segment writer.
 */
#include "split/SplitPlan.h"

#include <algorithm>
#include <optional>

#include "core/Numbers.h"
#include "core/PlatformError.h"
#include "core/Toolkit.h"
#include "core/WaveHeader.h"
#include "segments/SegmentTable.h"
#include "split/SegmentWriter.h"

namespace k7 {
namespace {

std::optional<std::int32_t> WholeNumber(const std::string& text) {
  try {
    return StrToInt(text);
  } catch (const PlatformError&) {
    return std::nullopt;
  }
}

}  // namespace

std::int64_t PlannedSplitBytes(const Toolkit& toolkit, const WaveHeader& header) {
  std::int64_t total = 0;
  for (int row = 0; row < toolkit.RowCount() && !toolkit.CellText(kEndColumn, row).empty(); ++row) {
    if (toolkit.CellText(kFlagColumn, row) != "WRITE") continue;
    const std::optional<std::int32_t> startMs = WholeNumber(toolkit.CellText(kStartColumn, row));
    const std::optional<std::int32_t> endMs = WholeNumber(toolkit.CellText(kEndColumn, row));
    // An unreadable cell ends the count, while a negative or empty range only passes over its own
    // row.
    if (!startMs || !endMs) break;
    if (*startMs < 0 || *endMs <= *startMs) continue;
    const std::int64_t start = MsToByteOffset(*startMs, header.SampleRate, header.BlockAlign);
    const std::int64_t end = SegmentEndByte(*endMs, header);
    // An end byte before the start adds nothing, rather than taking bytes off the other rows' sum.
    total += std::max<std::int64_t>(0, end - start);
  }
  return total;
}

}  // namespace k7
