#pragma once
// The segment table's cells and column widths held in memory, for toolkits without a window
// (the command-line program, tests). Cells outside the grid read as empty and ignore writes.

#include <string>
#include <string_view>
#include <vector>

namespace k7 {

class PlainGrid {
 public:
  PlainGrid(int rows, int cols, int defaultColWidth);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  std::string Cell(int col, int row) const;
  void SetCell(int col, int row, std::string_view text);
  int Width(int col) const;
  void SetWidth(int col, int width);

 private:
  bool Inside(int col, int row) const;
  std::size_t Index(int col, int row) const;

  int rows_;
  int cols_;
  std::vector<std::string> cells_;
  std::vector<int> widths_;
};

}  // namespace k7
