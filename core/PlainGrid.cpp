/*
 * Keeps each table row packed in one string, so every cell access first decodes its row from the
 * first column. A write decodes the row, swaps one value and encodes all cells again. Decoding
 * checks no bounds: it needs every row to hold exactly cols_ cells, which EmptyRow and AppendCell
 * provide.
 */
#include "core/PlainGrid.h"

#include <utility>

namespace k7 {
namespace {

// A cell's length takes one byte below 255; a longer cell has 255 and four bytes of length.
constexpr unsigned char kLongCell = 255;

void AppendCell(std::string& row, std::string_view text) {
  if (text.size() < kLongCell) {
    row += static_cast<char>(text.size());
  } else {
    row += static_cast<char>(kLongCell);
    // Low byte first: a 300-byte cell starts with 255, 44, 1, 0, 0.
    for (int shift = 0; shift < 32; shift += 8) row += static_cast<char>((text.size() >> shift) & 0xFF);
  }
  row += text;
}

// The cells of a row, in column order; a row holds `cols` of them.
std::vector<std::string_view> RowCells(std::string_view row, int cols) {
  std::vector<std::string_view> cells;
  std::size_t at = 0;
  for (int col = 0; col < cols; ++col) {
    // Without the unsigned cast, lengths from 128 up would turn negative where char is signed.
    std::size_t size = static_cast<unsigned char>(row[at++]);
    if (size == kLongCell) {
      size = 0;
      for (int shift = 0; shift < 32; shift += 8) size |= static_cast<std::size_t>(static_cast<unsigned char>(row[at++])) << shift;
    }
    cells.push_back(row.substr(at, size));
    at += size;
  }
  return cells;
}

// A zero byte is the length of an empty cell, so three columns take three zero bytes.
std::string EmptyRow(int cols) { return std::string(static_cast<std::size_t>(cols), '\0'); }

}  // namespace

PlainGrid::PlainGrid(int rows, int cols, int defaultColWidth, GridGrowth growth)
    : cols_(cols),
      growth_(growth),
      rows_(static_cast<std::size_t>(rows), EmptyRow(cols)),
      widths_(static_cast<std::size_t>(cols), defaultColWidth) {}

std::string PlainGrid::Cell(int col, int row) const {
  if (!Inside(col, row)) return {};
  return std::string(RowCells(rows_[static_cast<std::size_t>(row)], cols_)[static_cast<std::size_t>(col)]);
}

void PlainGrid::SetCell(int col, int row, std::string_view text) {
  if (growth_ == GridGrowth::ToRowsWritten && col >= 0 && col < cols_ && row >= rows()) {
    // An empty cell below the last row is what that cell reads already.
    if (text.empty()) return;
    // Writing row 5 of a two-row grid leaves six rows, with 2 to 4 empty.
    rows_.resize(static_cast<std::size_t>(row) + 1, EmptyRow(cols_));
  }
  if (!Inside(col, row)) return;
  std::string& cells = rows_[static_cast<std::size_t>(row)];
  std::vector<std::string_view> values = RowCells(cells, cols_);
  values[static_cast<std::size_t>(col)] = text;
  // Built apart from the row, because the values are views into its old bytes.
  std::string rebuilt;
  for (const std::string_view value : values) AppendCell(rebuilt, value);
  rebuilt.shrink_to_fit();
  cells = std::move(rebuilt);
}

// Unlike cells, a column outside the grid throws std::out_of_range here and in SetWidth.
int PlainGrid::Width(int col) const { return widths_.at(static_cast<std::size_t>(col)); }

void PlainGrid::SetWidth(int col, int width) { widths_.at(static_cast<std::size_t>(col)) = width; }

bool PlainGrid::Inside(int col, int row) const { return col >= 0 && col < cols_ && row >= 0 && row < rows(); }

}  // namespace k7
