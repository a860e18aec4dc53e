#include "core/PlainGrid.h"

namespace k7 {

PlainGrid::PlainGrid(int rows, int cols, int defaultColWidth, GridGrowth growth)
    : rows_(rows),
      cols_(cols),
      growth_(growth),
      cells_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols)),
      widths_(static_cast<std::size_t>(cols), defaultColWidth) {}

std::string PlainGrid::Cell(int col, int row) const { return Inside(col, row) ? cells_[Index(col, row)] : std::string(); }

void PlainGrid::SetCell(int col, int row, std::string_view text) {
  if (growth_ == GridGrowth::ToRowsWritten && col >= 0 && col < cols_ && row >= rows_) {
    // An empty cell below the last row is what that cell reads already.
    if (text.empty()) return;
    rows_ = row + 1;
    cells_.resize(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_));
  }
  if (Inside(col, row)) cells_[Index(col, row)] = text;
}

int PlainGrid::Width(int col) const { return widths_.at(static_cast<std::size_t>(col)); }

void PlainGrid::SetWidth(int col, int width) { widths_.at(static_cast<std::size_t>(col)) = width; }

bool PlainGrid::Inside(int col, int row) const { return col >= 0 && col < cols_ && row >= 0 && row < rows_; }

std::size_t PlainGrid::Index(int col, int row) const {
  return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(col);
}

}  // namespace k7
