/*
 * Tests that a fill which empties the segment table also drops the join list shown in it, while a
 * refused fill, or one that does not empty the table, keeps the list. Each test starts with two
 * joined files and WriteJoined enabled.
 */
#include "segments/ToolkitCells.h"
#include "session/TableFills.h"

#include <gtest/gtest.h>

#include "analysis/SilenceDetector.h"
#include "segments/MarksFixture.h"
#include "session/EditorState.h"

namespace k7 {
namespace {

// A join list of two files shown in the grid, its write enabled, before each fill.
class TableFillsTest : public test::MarksFileTest {
 protected:
  TableFillsTest() {
    state.Joins.Count = 2;
    toolkit.enabled[Control::WriteJoined] = true;
  }
  // Count and control are checked as a pair: a write left enabled over an empty list would be
  // wrong.
  void ExpectJoinListForgotten(bool forgotten) {
    EXPECT_EQ(state.Joins.Count, forgotten ? 0 : 2);
    EXPECT_EQ(toolkit.enabled[Control::WriteJoined], !forgotten);
  }
};

// A marks file, and whether its load empties the table first (and so the join list with it).
struct MarksFillCase {
  const char* name;
  const char* fileName;
  std::string text;
  bool tableEmptied;
};

class MarksFills : public TableFillsTest, public testing::WithParamInterface<MarksFillCase> {};

TEST_P(MarksFills, ForgetTheJoinListExactlyWhenTheyEmptyTheTable) {
  Load(GetParam().text, GetParam().fileName);
  ExpectJoinListForgotten(GetParam().tableEmptied);
}

// Labels and list file share one file name, so the text decides how the file is loaded.
INSTANTIATE_TEST_SUITE_P(
    TableFills, MarksFills,
    testing::Values(MarksFillCase{"labels", "marks.txt", "0.000000\t1.000000\tintro\n", true},
                    MarksFillCase{"cueSheet", "marks.cue",
                                  "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", true},
                    MarksFillCase{"listFile", "marks.txt", "1 WRITE 0 1000 intro\r\n", false},
                    MarksFillCase{"refusedLabels", "marks.txt", "not a label\n", false}),
    test::kCaseName);

// Segment i runs from i * 10 to i * 10 + 5 in both ranges, so segment 2 is 20 to 25 and none
// overlap.
SilenceReport ReportOfSegments(int count) {
  SilenceReport report;
  for (int i = 0; i < count; ++i) report.Segments.push_back({{i * 10, i * 10 + 5}, {i * 10, i * 10 + 5}});
  return report;
}

TEST_F(TableFillsTest, FilledProposalsForgetTheJoinList) {
  EXPECT_EQ(FillProposedRows(state, toolkit, table, SilenceParameters{}, ReportOfSegments(1), 1000), 1);
  ExpectJoinListForgotten(true);
}

TEST_F(TableFillsTest, RefusedProposalsKeepTheJoinList) {
  // One segment more than there are rows: the fill is refused whole, with 0 rows written, not cut
  // to fit.
  EXPECT_EQ(FillProposedRows(state, toolkit, table, SilenceParameters{}, ReportOfSegments(toolkit.RowCount() + 1), 1000), 0);
  ExpectJoinListForgotten(false);
}

}  // namespace
}  // namespace k7
