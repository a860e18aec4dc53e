#pragma once
// The table a toolkit keeps in its own cells as the model: the command line's, which grows as
// its rows are written, and a test's fake grid. The window's model is its segment list instead
// (session/WindowTable). Threads: those of the toolkit.

#include "core/Toolkit.h"
#include "segments/TableModel.h"

namespace k7 {

class ToolkitCells : public TableModel {
 public:
  explicit ToolkitCells(Toolkit& toolkit) : toolkit_(toolkit) {}

  std::string Cell(int col, int row) const override { return toolkit_.CellText(col, row); }
  void SetCell(int col, int row, std::string_view text) override { toolkit_.SetCellText(col, row, text); }
  RowTags Tags(int row) const override { return toolkit_.RowTagsOf(row); }
  void SetTags(int row, const RowTags& tags) override { toolkit_.SetRowTags(row, tags); }
  int RowCount() const override { return toolkit_.RowCount(); }
  int RowLimit() const override { return toolkit_.RowLimit(); }
  int ColCount() const override { return toolkit_.ColCount(); }

 private:
  Toolkit& toolkit_;
};

}  // namespace k7
