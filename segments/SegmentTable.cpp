#include "segments/SegmentTable.h"

#include <cstdint>
#include <string>

#include "core/Numbers.h"
#include "core/Toolkit.h"

namespace k7 {

void NumberSegmentRows(Toolkit& toolkit) {
  for (int row = 0; row < toolkit.RowCount(); ++row) {
    toolkit.SetCellText(0, row, std::to_string(row + 1));
  }
}

void ResetSegmentRows(Toolkit& toolkit) {
  for (int row = 0; row < toolkit.RowCount(); ++row) {
    toolkit.SetCellText(0, row, std::to_string(row + 1));
    for (int col = 1; col < toolkit.ColCount(); ++col) toolkit.SetCellText(col, row, "");
  }
}

void CompleteMarkedRow(Toolkit& toolkit, int row) {
  if (toolkit.CellText(kStartColumn, row).empty()) {
    // Back-to-back segments: a row without a start begins where the previous one ended.
    toolkit.SetCellText(kStartColumn, row, row == 0 ? "0" : toolkit.CellText(kEndColumn, row - 1));
  }
  toolkit.SetCellText(kFlagColumn, row, "WRITE");
  toolkit.SetCellText(kTitleColumn, row, std::to_string(row));
  const std::int32_t start = StrToInt(toolkit.CellText(kStartColumn, row));
  const std::int32_t end = StrToInt(toolkit.CellText(kEndColumn, row));
  if (start >= end) toolkit.SetCellText(kFlagColumn, row, "ignore");
}

}  // namespace k7
