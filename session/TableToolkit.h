#pragma once
// The window's toolkit with the segment table made a SegmentList: a cell is read from the list,
// and a cell written goes into the list (and, while an action's step is open, its history)
// before the grid shows it. Everything else passes to the window's toolkit. Handlers given this
// toolkit change the table only through the list, so the grid always shows the list.
// Threads: as the window's toolkit, the user-interface thread only.

#include "core/ForwardingToolkit.h"

namespace k7 {

class SegmentList;
class TableHistory;

class TableToolkit : public ForwardingToolkit {
 public:
  TableToolkit(Toolkit& window, SegmentList& rows, TableHistory& history)
      : ForwardingToolkit(window), rows_(rows), history_(history) {}

  SegmentList& rows() { return rows_; }
  TableHistory& history() { return history_; }
  // True while a cell written here is being shown: what the grid then reports is the list's.
  bool writing() const { return writing_; }

  std::string CellText(int col, int row) const override;
  // Cells outside the grid are not written, as the grid writes none.
  void SetCellText(int col, int row, std::string_view text) override;
  // A row's tags, kept in the list (and the open step) alone: the grid shows none of them.
  RowTags RowTagsOf(int row) const override;
  void SetRowTags(int row, const RowTags& tags) override;

 private:
  SegmentList& rows_;
  TableHistory& history_;
  bool writing_ = false;
};

}  // namespace k7
