#pragma once
// A toolkit's grid as the view of a table: each change shown in its cells, its rows and columns
// the table's shape. Threads: those of the toolkit.

#include "core/Toolkit.h"
#include "segments/TableModel.h"

namespace k7 {

class ToolkitGrid : public TableView {
 public:
  explicit ToolkitGrid(Toolkit& toolkit) : toolkit_(toolkit) {}

  void ShowCell(int col, int row, std::string_view text) override { toolkit_.SetCellText(col, row, text); }
  int RowCount() const override { return toolkit_.RowCount(); }
  int ColCount() const override { return toolkit_.ColCount(); }

 private:
  Toolkit& toolkit_;
};

}  // namespace k7
