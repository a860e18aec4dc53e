#pragma once
// The window's toolkit with its cells made a table model's: a cell is read from the model and a
// cell written goes into the model, which has it shown. Everything else passes to the window's
// toolkit. The code that still reads and writes the table through a toolkit's cells (the loaders
// of segments/ and split/, the join list's layout, the band's drags) is given this toolkit, so
// the grid always shows the model; marking, playing a row, undo, the fills and the restore take
// the model itself.
// Threads: as the window's toolkit, the user-interface thread only.

#include "core/ForwardingToolkit.h"
#include "segments/TableModel.h"

namespace k7 {

class TableToolkit : public ForwardingToolkit {
 public:
  TableToolkit(Toolkit& window, TableModel& table) : ForwardingToolkit(window), table_(table) {}

  TableModel& model() { return table_; }

  std::string CellText(int col, int row) const override { return table_.Cell(col, row); }
  void SetCellText(int col, int row, std::string_view text) override { table_.SetCell(col, row, text); }
  int RowCount() const override { return table_.RowCount(); }
  int RowLimit() const override { return table_.RowLimit(); }
  int ColCount() const override { return table_.ColCount(); }
  RowTags RowTagsOf(int row) const override { return table_.Tags(row); }
  void SetRowTags(int row, const RowTags& tags) override { table_.SetTags(row, tags); }

 private:
  TableModel& table_;
};

}  // namespace k7
