#pragma once
// The segment table's cells and column widths held in memory, for toolkits without a window
// (the command-line program, tests). Cells outside the grid read as empty and ignore writes,
// unless the grid grows: then a write below its last row adds rows down to it. A row's cells
// are held together in one string, each after its length, so that a table of a million rows
// takes little more than its text.

#include <string>
#include <string_view>
#include <vector>

namespace k7 {

enum class GridGrowth { Fixed, ToRowsWritten };

class PlainGrid {
 public:
  PlainGrid(int rows, int cols, int defaultColWidth, GridGrowth growth = GridGrowth::Fixed);

  int rows() const { return static_cast<int>(rows_.size()); }
  int cols() const { return cols_; }
  std::string Cell(int col, int row) const;
  void SetCell(int col, int row, std::string_view text);
  int Width(int col) const;
  void SetWidth(int col, int width);

 private:
  bool Inside(int col, int row) const;

  int cols_;
  GridGrowth growth_;
  std::vector<std::string> rows_;  // each row's cells: a length (RowCells), then the bytes
  std::vector<int> widths_;
};

}  // namespace k7
