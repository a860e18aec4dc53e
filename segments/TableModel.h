#pragma once
// The segment table as the handlers read and change it: each cell as entered (a start cell may
// read "$1F", read as a number where it is used), each row's tags, and the table's shape. The
// window's is its segment list, recorded for undo and shown by the grid as it changes
// (session/WindowTable); the command line's is the table its toolkit keeps (ToolkitCells).
// Threads: those of its owner; the window's belongs to the user-interface thread, and long work
// reads a copy of its rows (session/WorkPlan.h).

#include <string>
#include <string_view>

#include "core/RowTags.h"

namespace k7 {

class TableModel {
 public:
  virtual ~TableModel() = default;

  // The cell of column `col` (kNumberColumn to kTitleColumn) of `row`; "" where none was written.
  virtual std::string Cell(int col, int row) const = 0;
  // A cell outside the table's shape is not written.
  virtual void SetCell(int col, int row, std::string_view text) = 0;
  // The tags a row carries beside its cells (a CUE sheet's track).
  virtual RowTags Tags(int row) const = 0;
  virtual void SetTags(int row, const RowTags& tags) = 0;
  virtual int RowCount() const = 0;
  // How many rows a load may fill: the shown rows where they are fixed (the window's 100); a
  // table that grows as its rows are written (the command line's) takes any number.
  virtual int RowLimit() const { return RowCount(); }
  virtual int ColCount() const = 0;
};

// What shows a table and is told of each cell that changes in it: the window's grid. Its rows
// and columns are the table's shape.
class TableView {
 public:
  virtual ~TableView() = default;

  virtual void ShowCell(int col, int row, std::string_view text) = 0;
  virtual int RowCount() const = 0;
  virtual int ColCount() const = 0;
};

}  // namespace k7
