/*
 * Runs MarkStart and MarkEnd against a fake player and toolkit and checks the cells, the log, the
 * status line and the editor state. The player's position is the time that gets marked, and
 * state.MarkRow is the row it goes to. An end mark completes that row and moves MarkRow on, and
 * the next row takes its start from the end just written, so the order of marks within a test
 * matters.
 */
#include <gtest/gtest.h>

#include "segments/ToolkitCells.h"
#include "session/EditorState.h"
#include "core/PlatformError.h"
#include "session/Marking.h"
#include "support/FakePlayer.h"
#include "support/FakeToolkit.h"

namespace k7 {
namespace {

using Lines = std::vector<std::string>;

class MarkingTest : public testing::Test {
 protected:
  MarkingTest() {
    // The player must look open and playing, as its length and mode appear in the status text the
    // tests compare.
    player.open = true;
    player.length = 200000;
    player.mode = PlayerMode::Playing;
    for (int row = 0; row < 100; ++row) toolkit.SetCellText(0, row, std::to_string(row + 1));
  }
  Lines RowCells(int row) {
    Lines cells;
    for (int col = 0; col < 5; ++col) cells.push_back(toolkit.CellText(col, row));
    return cells;
  }
  void EndAt(std::int32_t ms) {
    player.position = ms;
    MarkEnd(state, toolkit, table, player);
  }

  EditorState state;
  test::FakeToolkit toolkit;
  ToolkitCells table{toolkit};
  test::FakePlayer player;
};

TEST(PositionLine, SplitsMinutesSecondsAndMilliseconds) {
  EXPECT_EQ(PositionLine(83456, 200000), "Position  1 : 23 . 456  ([msec] 83456 /TTL 200000)");
  // The parts are not padded with zeros: 5007 ms is 5 s and 7 ms and prints as "5 . 7".
  EXPECT_EQ(PositionLine(5007, 9000), "Position  0 : 5 . 7  ([msec] 5007 /TTL 9000)");
  EXPECT_EQ(PositionLine(12345, 200000), "Position  0 : 12 . 345  ([msec] 12345 /TTL 200000)");
}

TEST_F(MarkingTest, EndMarksFillBackToBackRows) {
  EndAt(12345);
  // With no start marked, the first row starts at 0. Its title is the row's index from 0, one less
  // than the number in the first column.
  EXPECT_EQ(RowCells(0), (Lines{"1", "WRITE", "0", "12345", "0"}));
  EXPECT_EQ(state.MarkRow, 1);
  EXPECT_EQ(toolkit.log, (Lines{"+end position", "Position  0 : 12 . 345  ([msec] 12345 /TTL 200000)"}));
  EXPECT_EQ(toolkit.status, Lines{"0 : 12 / 3 : 20 ; 12345 / 200000 Playing"});
  EndAt(20000);
  EXPECT_EQ(RowCells(1), (Lines{"2", "WRITE", "12345", "20000", "1"}));
  EXPECT_EQ(state.MediaPosition, 20000);
  EXPECT_EQ(state.MediaLength, 200000);
}

TEST_F(MarkingTest, StartMarkTouchesOnlyTheStartCell) {
  player.position = 30000;
  MarkStart(state, toolkit, table, player);
  MarkStart(state, toolkit, table, player);
  EXPECT_EQ(RowCells(0), (Lines{"1", "", "30000", "", ""}));
  EXPECT_EQ(state.MarkRow, 0);
  EXPECT_EQ(toolkit.log[0], "+start position");
  // Both marks wrote two log lines each but went to the same cell, because a start mark leaves
  // MarkRow where it is.
  EXPECT_EQ(toolkit.log.size(), 4u);
}

struct IgnoreCase {
  std::int32_t start;
  std::int32_t end;
  const char* flag;
};

class MarkingLabels : public MarkingTest, public testing::WithParamInterface<IgnoreCase> {};

// An end at or before the start makes the row "ignore"; 1 ms of length is enough for "WRITE". An
// ignored row still uses up its place, so MarkRow moves on.
TEST_P(MarkingLabels, RowByStartAndEnd) {
  player.position = GetParam().start;
  MarkStart(state, toolkit, table, player);
  EndAt(GetParam().end);
  EXPECT_EQ(toolkit.CellText(1, 0), GetParam().flag);
  EXPECT_EQ(state.MarkRow, 1);
}

INSTANTIATE_TEST_SUITE_P(Marking, MarkingLabels,
                         testing::Values(IgnoreCase{30000, 25000, "ignore"}, IgnoreCase{5000, 5000, "ignore"},
                                         IgnoreCase{5000, 5001, "WRITE"}));

TEST_F(MarkingTest, TheLastRowIsRewrittenByEveryFurtherEndMark) {
  // Index 99 is the last of the 100 rows, so MarkRow has nowhere to go and the second end mark
  // replaces 2000 with 3000.
  state.MarkRow = 99;
  toolkit.SetCellText(3, 98, "1000");
  EndAt(2000);
  EndAt(3000);
  EXPECT_EQ(state.MarkRow, 99);
  EXPECT_EQ(RowCells(99), (Lines{"100", "WRITE", "1000", "3000", "99"}));
}

TEST_F(MarkingTest, AnEditedStartThatIsNotANumberStopsTheHandlerAfterLabelling) {
  toolkit.SetCellText(2, 0, "abc");
  EXPECT_THROW(EndAt(4000), PlatformError);
  // The flag, end and title are already written when converting "abc" throws, while MarkRow and
  // the status line are still untouched.
  EXPECT_EQ(RowCells(0), (Lines{"1", "WRITE", "abc", "4000", "0"}));
  EXPECT_EQ(state.MarkRow, 0);
  EXPECT_TRUE(toolkit.status.empty());
}

TEST_F(MarkingTest, AStartCopiedFromAnEmptyPreviousEndIsAConversionError) {
  state.MarkRow = 1;
  // Row 0 has no end, so row 1 copies an empty start. Only the first row falls back to 0.
  EXPECT_THROW(EndAt(4000), PlatformError);
  EXPECT_EQ(RowCells(1), (Lines{"2", "WRITE", "", "4000", "1"}));
}

}  // namespace
}  // namespace k7
