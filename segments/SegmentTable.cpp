/*
 * Fills, numbers, names and resets the table's rows through the toolkit's cells. CompleteMarkedRow
 * works on a TableModel instead, so it can serve whatever presents its cells that way.
 */
#include "segments/SegmentTable.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/ControlCharacters.h"
#include "core/Numbers.h"
#include "core/Toolkit.h"
#include "segments/TableModel.h"

namespace k7 {

void NumberSegmentRows(Toolkit& toolkit) {
  for (int row = 0; row < toolkit.RowCount(); ++row) {
    toolkit.SetCellText(kNumberColumn, row, std::to_string(row + 1));
  }
}

std::string TableRowNumber(const Toolkit& toolkit, int row) {
  const std::string number = toolkit.CellText(kNumberColumn, row);
  return number.empty() ? std::to_string(row + 1) : EscapeControlCharacters(number);
}

std::string TableRowName(const Toolkit& toolkit, int row) { return "row " + TableRowNumber(toolkit, row); }

std::string TitledRowName(const Toolkit& toolkit, int row) {
  return TableRowName(toolkit, row) + " \"" + EscapeControlCharacters(toolkit.CellText(kTitleColumn, row)) + "\"";
}

void ResetSegmentRows(Toolkit& toolkit) {
  // Column 0 is rewritten too, since FillSegmentRows may have put a list's own numbers there.
  NumberSegmentRows(toolkit);
  for (int row = 0; row < toolkit.RowCount(); ++row) {
    for (int col = kNumberColumn + 1; col < toolkit.ColCount(); ++col) toolkit.SetCellText(col, row, "");
    toolkit.SetRowTags(row, {});
  }
}

void FillSegmentRows(std::int32_t& markRow, Toolkit& toolkit, const std::vector<ListRow>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i);
    toolkit.SetCellText(kNumberColumn, row, std::to_string(rows[i].Number));
    toolkit.SetCellText(kFlagColumn, row, rows[i].Flag);
    toolkit.SetCellText(kStartColumn, row, std::to_string(rows[i].StartMs));
    toolkit.SetCellText(kEndColumn, row, std::to_string(rows[i].EndMs));
    toolkit.SetCellText(kTitleColumn, row, rows[i].Title);
    toolkit.SetRowTags(row, rows[i].Tags);
  }
  // 5 rows in a table of 100 give 5, no rows give 0, and 100 rows give 99.
  markRow = std::min(static_cast<int>(rows.size()), toolkit.RowCount() - 1);
}

void CompleteMarkedRow(TableModel& table, int row) {
  // If row 2 ends at 9000, row 3 without a start gets 9000. The text is copied as it stands, so an
  // empty end above leaves this start empty as well.
  if (table.Cell(kStartColumn, row).empty()) {
    // Back-to-back segments: a row without a start begins where the previous one ended.
    table.SetCell(kStartColumn, row, row == 0 ? "0" : table.Cell(kEndColumn, row - 1));
  }
  table.SetCell(kFlagColumn, row, "WRITE");
  table.SetCell(kTitleColumn, row, std::to_string(row));
  const std::int32_t start = StrToInt(table.Cell(kStartColumn, row));
  const std::int32_t end = StrToInt(table.Cell(kEndColumn, row));
  // Replaces the "WRITE" set above. Equal times count too: 9000 to 9000 holds no sound, just as an
  // end before its start holds none.
  if (start >= end) table.SetCell(kFlagColumn, row, "ignore");
}

}  // namespace k7
