// The window's table: the segment list holds each change before the grid is shown it, the open
// step records it, and what lies outside the grid changes nothing.
#include "session/WindowTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "segments/SegmentList.h"
#include "segments/SegmentTable.h"
#include "segments/TableHistory.h"

namespace k7 {
namespace {

RowTags PerformedBy(const std::string& performer) {
  RowTags tags;
  tags.Performer = performer;
  return tags;
}

struct ShownCell {
  int col;
  int row;
  std::string text;
  std::string listed;  // what the model read when the grid was shown the cell
  bool operator==(const ShownCell&) const = default;
};

// A grid of the window's shape that notes what it is shown.
class NotingGrid : public TableView {
 public:
  void ShowCell(int col, int row, std::string_view text) override {
    shown.push_back({col, row, std::string(text), table != nullptr ? table->Cell(col, row) : ""});
    showingWhenShown = table != nullptr && table->showing();
  }
  int RowCount() const override { return 100; }
  int ColCount() const override { return 5; }

  const WindowTable* table = nullptr;
  std::vector<ShownCell> shown;
  bool showingWhenShown = false;
};

class WindowTableTest : public testing::Test {
 protected:
  WindowTableTest() { grid.table = &table; }

  SegmentList rows;
  TableHistory history;
  NotingGrid grid;
  WindowTable table{rows, history, grid};
};

TEST_F(WindowTableTest, TheGridIsShownEachChangeOnceTheListHoldsIt) {
  table.SetCell(kStartColumn, 2, "$1F");
  table.SetCell(kStartColumn, 2, "$1F");  // no change: nothing to show
  table.SetCell(kTitleColumn, 99, "last");

  EXPECT_EQ(grid.shown, (std::vector<ShownCell>{{kStartColumn, 2, "$1F", "$1F"}, {kTitleColumn, 99, "last", "last"}}));
  EXPECT_TRUE(grid.showingWhenShown);
  EXPECT_FALSE(table.showing());
  EXPECT_EQ(rows.Cell(kStartColumn, 2), "$1F");
  EXPECT_EQ(table.Cell(kStartColumn, 2), "$1F");
}

TEST_F(WindowTableTest, AStepRecordsTheCellsAndTagsItChangedAndTheTagsAreNotShown) {
  table.SetCell(kEndColumn, 0, "1000");  // no step open: kept, not recorded
  history.Begin("load marks", 0);
  table.SetCell(kEndColumn, 0, "2000");
  table.SetTags(0, PerformedBy("someone"));
  history.End(1);

  ASSERT_EQ(grid.shown.size(), 2u);
  EXPECT_EQ(table.Tags(0).Performer, "someone");
  const std::optional<TableStep> step = history.Undo();
  ASSERT_TRUE(step.has_value());
  ASSERT_EQ(step->Changes.size(), 1u);
  EXPECT_EQ(step->Changes[0].Before, "1000");
  EXPECT_EQ(step->Changes[0].After, "2000");
  ASSERT_EQ(step->TagChanges.size(), 1u);
  EXPECT_EQ(step->TagChanges[0].After.Performer, "someone");
  EXPECT_FALSE(history.CanUndo());  // the change made with no step open is none
}

TEST_F(WindowTableTest, TagsOfARowOutsideTheGridAreNotKept) {
  history.Begin("load marks", 0);
  for (const int row : {-1, 100}) table.SetTags(row, PerformedBy("someone"));
  history.End(0);

  EXPECT_TRUE(table.Tags(100).empty());
  EXPECT_FALSE(history.CanUndo());
}

struct OutsideCell {
  const char* name;
  int col;
  int row;
};

class OutsideTheGrid : public WindowTableTest, public testing::WithParamInterface<OutsideCell> {};

TEST_P(OutsideTheGrid, ChangesNothing) {
  history.Begin("edit cell", 0);
  table.SetCell(GetParam().col, GetParam().row, "7");
  history.End(0);

  EXPECT_TRUE(grid.shown.empty());
  EXPECT_FALSE(rows.HoldsRows());
  EXPECT_FALSE(history.CanUndo());
}

INSTANTIATE_TEST_SUITE_P(WindowTable, OutsideTheGrid,
                         testing::Values(OutsideCell{"rowBefore", kStartColumn, -1},
                                         OutsideCell{"rowAfter", kStartColumn, 100},
                                         OutsideCell{"colBefore", -1, 3}, OutsideCell{"colAfter", 5, 3}),
                         [](const testing::TestParamInfo<OutsideCell>& info) { return info.param.name; });

}  // namespace
}  // namespace k7
