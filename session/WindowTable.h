#pragma once
// The window's table as the model: its segment list, the one authority for the rows, with each
// change recorded in the history while an action's step is open and then shown by the grid, the
// list's observer. A cell the user types goes in here as any other change does, so the grid
// always shows the list. The table's shape is the grid's (the window's 100 rows).
// Threads: the user-interface thread only.

#include "segments/TableModel.h"

namespace k7 {

class SegmentList;
class TableHistory;

class WindowTable : public TableModel {
 public:
  WindowTable(SegmentList& rows, TableHistory& history, TableView& grid)
      : rows_(rows), history_(history), grid_(grid) {}

  SegmentList& rows() { return rows_; }
  TableHistory& history() { return history_; }
  // True while a change is being shown: what the grid then reports is the list's.
  bool showing() const { return showing_; }

  std::string Cell(int col, int row) const override;
  // Cells outside the grid are not written, as the grid shows none.
  void SetCell(int col, int row, std::string_view text) override;
  // A row's tags, kept in the list (and the open step) alone: the grid shows none of them.
  RowTags Tags(int row) const override;
  void SetTags(int row, const RowTags& tags) override;
  int RowCount() const override { return grid_.RowCount(); }
  int ColCount() const override { return grid_.ColCount(); }

 private:
  SegmentList& rows_;
  TableHistory& history_;
  TableView& grid_;
  bool showing_ = false;
};

}  // namespace k7
