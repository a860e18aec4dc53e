#include "session/TableToolkit.h"

#include <string>

#include "segments/SegmentList.h"
#include "segments/TableHistory.h"

namespace k7 {

std::string TableToolkit::CellText(int col, int row) const { return rows_.Cell(col, row); }

void TableToolkit::SetCellText(int col, int row, std::string_view text) {
  if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) return;
  std::string before = rows_.Cell(col, row);
  if (!rows_.SetCell(col, row, text)) return;
  history_.Record({col, row, std::move(before), std::string(text)});
  window_.SetCellText(col, row, text);
}

}  // namespace k7
