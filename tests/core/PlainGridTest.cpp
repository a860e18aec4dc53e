#include "core/PlainGrid.h"

#include <gtest/gtest.h>

#include <string>

namespace k7 {
namespace {

// Cells of every length keep their bytes, a NUL and a length byte's worth included, beside
// their neighbours in the row.
TEST(PlainGridTest, CellsOfAnyLengthKeepTheirBytes) {
  PlainGrid grid(2, 3, 80);
  const std::string cells[] = {std::string(254, 'a'), std::string(255, 'b'), std::string("x\0y\xFF", 4),
                               std::string(70000, 'c'), ""};
  for (const std::string& text : cells) {
    grid.SetCell(0, 1, "left");
    grid.SetCell(1, 1, text);
    grid.SetCell(2, 1, "right");
    EXPECT_EQ(grid.Cell(1, 1), text) << text.size();
    EXPECT_EQ(grid.Cell(0, 1), "left");
    EXPECT_EQ(grid.Cell(2, 1), "right");
  }
  grid.SetCell(0, 1, std::string(300, 'd'));
  EXPECT_EQ(grid.Cell(2, 1), "right");
  EXPECT_EQ(grid.Cell(0, 0), "");
}

TEST(PlainGridTest, AFixedGridIgnoresWritesOutsideIt) {
  PlainGrid grid(100, 5, 80);
  grid.SetCell(3, 100, "1000");
  grid.SetCell(5, 0, "x");
  grid.SetCell(-1, 0, "x");
  EXPECT_EQ(grid.rows(), 100);
  EXPECT_EQ(grid.Cell(3, 100), "");
  EXPECT_EQ(grid.Cell(5, 0), "");
}

// A growing grid takes rows down to the one written; an empty write past its end adds none.
TEST(PlainGridTest, AGrowingGridGrowsToTheRowWritten) {
  PlainGrid grid(100, 5, 80, GridGrowth::ToRowsWritten);
  grid.SetCell(3, 149, "");
  EXPECT_EQ(grid.rows(), 100);
  grid.SetCell(3, 149, "150000");
  EXPECT_EQ(grid.rows(), 150);
  EXPECT_EQ(grid.Cell(3, 149), "150000");
  EXPECT_EQ(grid.Cell(3, 120), "");
  grid.SetCell(5, 200, "x");  // no such column
  EXPECT_EQ(grid.rows(), 150);
}

}  // namespace
}  // namespace k7
