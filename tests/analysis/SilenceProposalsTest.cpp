/*
 * Checks how a finished silence report turns into table rows, log lines and refusals. Reports are
 * built by hand, so each number in an expected message can be traced to a field set here.
 * FillProposedRows takes a report, and the tests then compare the cells, the log, the message
 * boxes and the mark row it leaves behind. Reports with one segment over nearly the whole source,
 * or with none at all, must leave the rows alone and explain themselves, and the wording depends
 * on which level or count accounts for the result.
 */
#include "segments/ToolkitCells.h"
#include "analysis/SilenceProposals.h"

#include <gtest/gtest.h>

#include <optional>

#include "segments/SegmentTable.h"
#include "session/EditorState.h"
#include "core/PlatformError.h"
#include "segments/ProposedRows.h"
#include "session/TableFills.h"
#include "support/FakeToolkit.h"

namespace k7 {
namespace {

using Lines = std::vector<std::string>;
constexpr std::uint32_t kRate = 1000;  // a frame is a millisecond

// Reads one row left to right: number, action, start, end, title. Rows are counted from 0 here
// while the first cell counts from 1, so row 5 begins with "6".
Lines RowCells(const Toolkit& toolkit, int row) {
  Lines cells;
  for (int col = 0; col < 5; ++col) cells.push_back(toolkit.CellText(col, row));
  return cells;
}

// Uses each span as both the sound and its padded segment; a test that needs them to differ
// overwrites one of the two afterwards. Two levels carry more digits than the messages print:
// -54.04 appears as -54.0 and -70.25 as -70.2.
SilenceReport ReportOf(const std::vector<FrameSpan>& segments) {
  SilenceReport report;
  for (const FrameSpan& segment : segments) report.Segments.push_back({segment, segment});
  report.ThresholdDb = -48.0;
  report.FloorDb = -54.04;
  report.QuietestDb = -70.25;
  report.LoudestDb = -3.0;
  report.LongestSilenceFrames = 4000;
  report.FrameCount = 100000;
  return report;
}

class SilenceProposalsTest : public testing::Test {
 protected:
  // Puts the row numbers into the first column, which is why even an untouched row reads "1" or
  // "6" there and is otherwise blank.
  SilenceProposalsTest() { NumberSegmentRows(toolkit); }
  EditorState state;
  test::FakeToolkit toolkit;
  // Constructed from toolkit, so it must stay declared below it: members are initialised in
  // declaration order.
  ToolkitCells table{toolkit};
  SilenceParameters parameters;
};

TEST_F(SilenceProposalsTest, FillsRowsAsEndMarksWouldAndLogsEach) {
  // A leftover row beyond the two about to be filled. It proves that a fill also clears old rows
  // it does not write to.
  toolkit.SetRow(5, "ignore", "1", "2", "old");
  SilenceReport report = ReportOf({{150, 2950}, {4750, 9001}});
  // Makes sound and segment differ by the pad of 250 ms: 400 - 250 = 150 and 2700 + 250 = 2950.
  // The cells must hold the padded span, while the log shows both.
  report.Segments[0].Sound = {400, 2700};
  report.Dropped.push_back({3500, 3610});
  report.ClicksIgnored = 7;
  // The log derives what was left out from this span and the frame count: 400 ms before it, and
  // 100000 - 9001 = 90999 ms after it.
  report.FloorSpan = {400, 9001};
  report.FloorBlocks = 12;
  EXPECT_TRUE(TableHoldsRows(toolkit));

  EXPECT_EQ(FillProposedRows(state, toolkit, table, parameters, report, kRate), 2);
  EXPECT_EQ(RowCells(toolkit, 0), (Lines{"1", "WRITE", "150", "2950", "01"}));
  EXPECT_EQ(RowCells(toolkit, 1), (Lines{"2", "WRITE", "4750", "9001", "02"}));
  EXPECT_EQ(RowCells(toolkit, 5), (Lines{"6", "", "", "", ""}));
  // Rows 0 and 1 are filled, so the mark moves to row 2, the next free one.
  EXPECT_EQ(state.MarkRow, 2);
  // Compares the complete log, so the order of the lines counts as well as their text: settings
  // first, then the floor, clicks and drops, then the segments, and the summary last.
  EXPECT_EQ(toolkit.log,
            (Lines{"+Find silence",
                   "threshold -48 dB (auto, noise floor -54.0 dB), min silence 1000 ms, min segment 300 ms, pad 250 ms",
                   "noise floor measured over 12 quiet blocks of 400 - 9001 ms (400 ms before and 90999 ms after "
                   "the recording left out)",
                   "7 clicks ignored: loud for at most 50 ms inside a silence",
                   "dropped 3500 - 3610 ms: shorter than the minimum segment and far from any other sound",
                   "segment 01  150 - 2950 ms (sound 400 - 2700 ms)",
                   "segment 02  4750 - 9001 ms (sound 4750 - 9001 ms)",
                   "2 segments, 1 short sounds dropped; levels -70.2 to -3.0 dB, longest silence 4000 ms"}));
  EXPECT_TRUE(toolkit.boxes.empty());
}

// Titles have at least two digits and grow with the count: 3 segments end in "03", 12 in "12" and
// 100 in "100", where the first becomes "001". A count of 100 also fills the table to its last
// row. The three fills share one table, so each replaces the one before.
TEST_F(SilenceProposalsTest, TitlesAreAsWideAsTheCount) {
  for (const auto& [count, last] : {std::pair{3, "03"}, std::pair{12, "12"}, std::pair{100, "100"}}) {
    std::vector<FrameSpan> segments;
    for (int i = 0; i < count; ++i) segments.push_back({i * 100, i * 100 + 50});
    ASSERT_EQ(FillProposedRows(state, toolkit, table, parameters, ReportOf(segments), kRate), count);
    EXPECT_EQ(toolkit.CellText(kTitleColumn, 0), count < 100 ? "01" : "001") << count;
    EXPECT_EQ(toolkit.CellText(kTitleColumn, count - 1), last) << count;
  }
}

// Beyond the table's rows nothing is filled: a box says how many were found, the rows stay.
TEST_F(SilenceProposalsTest, MoreProposalsThanRowsAreRefused) {
  toolkit.SetRow(5, "ignore", "1", "2", "old");
  std::vector<FrameSpan> segments;
  // Three more than the 100 rows. The spans are well formed and apart from each other, so the
  // count alone causes the refusal.
  for (int i = 0; i < 103; ++i) segments.push_back({i * 100, i * 100 + 50});
  EXPECT_EQ(FillProposedRows(state, toolkit, table, parameters, ReportOf(segments), kRate), 0);
  ASSERT_EQ(toolkit.boxes.size(), 1u);
  EXPECT_EQ(toolkit.boxes[0].text,
            "Cannot fill the table: 103 segments found, more than its 100 rows; a longer minimum silence gives fewer\n"
            "103 segments: the table holds 100; split them with kolbrane7-cli detect --to cue SOURCE > FILE, then "
            "split --cue FILE SOURCE");
  EXPECT_EQ(toolkit.boxes[0].title, "ErrorMessage");
  EXPECT_EQ(RowCells(toolkit, 5), (Lines{"6", "ignore", "1", "2", "old"}));
  EXPECT_EQ(RowCells(toolkit, 0), (Lines{"1", "", "", "", ""}));
}

// A detection that finds no sound says why and leaves the rows the user had.
TEST_F(SilenceProposalsTest, NothingFoundKeepsTheRows) {
  toolkit.SetRow(0, "WRITE", "0", "500", "mine");
  // The report has no segments and no dropped sounds, yet its loudest level of -3 dB is above the
  // threshold of -48 dB. That combination selects the message about clicks.
  EXPECT_EQ(FillProposedRows(state, toolkit, table, parameters, ReportOf({}), kRate), 0);
  EXPECT_EQ(RowCells(toolkit, 0), (Lines{"1", "WRITE", "0", "500", "mine"}));
  EXPECT_EQ(toolkit.log.front(), "+Find silence");
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the line and leaves its rest open.
  EXPECT_EQ(toolkit.log.back().rfind("no segment found: only clicks reach the threshold", 0), 0u) << toolkit.log.back();
  EXPECT_TRUE(toolkit.boxes.empty());
}

TEST_F(SilenceProposalsTest, OneSegmentOverNearlyAllWithTheFloorNearTheThresholdIsReported) {
  SilenceParameters given;
  given.ThresholdDb = -48.0;
  // The segment holds 98000 of 100000 frames, the 98% in the message. The floor of -52 dB is 4 dB
  // under the threshold, inside the 10 dB that count as near.
  SilenceReport report = ReportOf({{1000, 99000}});
  report.FloorDb = -52.0;
  EXPECT_TRUE(OneSegmentAtTheFloor(given, report));
  // No cut fills no row (this once replaced the rows with the one whole-file segment).
  toolkit.SetRow(2, "WRITE", "10", "20", "kept");
  EXPECT_EQ(FillProposedRows(state, toolkit, table, given, report, kRate), 0);
  EXPECT_EQ(RowCells(toolkit, 2), (Lines{"3", "WRITE", "10", "20", "kept"}));
  EXPECT_EQ(toolkit.log.back(),
            "no cut found: one segment covers 98% of the file, and the noise floor of -52.0 dB lies within 10 dB of "
            "the threshold of -48 dB, so noise may hide the silences; a higher threshold, or the automatic one, may "
            "find them; levels -70.2 to -3.0 dB, longest silence 4000 ms");

  report.FloorDb = -60.0;  // a floor well below: the file is one sound
  EXPECT_FALSE(OneSegmentAtTheFloor(given, report));
  // Restores the near floor so that only the coverage differs in the next check: 79000 of 100000
  // frames is 79%, too little to count as nearly all.
  report.FloorDb = -52.0;
  report.Segments[0].Segment = {1000, 80000};  // a fifth of the file is silence
  EXPECT_FALSE(OneSegmentAtTheFloor(given, report));
  given.Tracks = 1;  // asked for
  // A fresh report covers 98% again, and its floor of -54.04 dB is still within 10 dB of -48. Only
  // the requested track count can make the answer false.
  EXPECT_FALSE(OneSegmentAtTheFloor(given, ReportOf({{1000, 99000}})));
}

// A floor far above the threshold is no floor near it: the message says the noise is sound.
TEST_F(SilenceProposalsTest, OneSegmentWithTheFloorAboveTheThresholdSaysSo) {
  struct Case {
    // Empty means the automatic threshold, which changes the wording; the number printed comes
    // from the report's own threshold.
    std::optional<double> typed;
    double thresholdDb;
    double floorDb;
    std::string says;
  };
  const Case cases[] = {
      {-200.0, -200.0, -52.0,
       "the noise floor of -52.0 dB lies above the threshold of -200 dB, so the noise itself counts as sound; a "
       "higher threshold, or the automatic one, may find them; "},
      {std::nullopt, -20.0, 0.0,
       "the noise floor of 0.0 dB lies above the automatic threshold of -20 dB: the recording may hold no silence"},
  };
  for (const Case& c : cases) {
    SilenceParameters given;
    given.ThresholdDb = c.typed;
    SilenceReport report = ReportOf({{0, 100000}});
    report.ThresholdDb = c.thresholdDb;
    report.FloorDb = c.floorDb;
    const std::string line = SummaryLine(given, report, kRate);
    // Looks for the part under test anywhere in the line, because coverage and levels surround it.
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
  }
}

TEST(SilenceParameters, ThresholdTextAndProblems) {
  // An empty result stands for the automatic threshold. Case and surrounding spaces do not matter,
  // and text that is neither a number nor this word throws.
  EXPECT_EQ(ParseThreshold("auto"), std::nullopt);
  EXPECT_EQ(ParseThreshold(" AUTO "), std::nullopt);
  EXPECT_EQ(ParseThreshold("-52.5"), -52.5);
  EXPECT_THROW(ParseThreshold("loud"), PlatformError);

  SilenceParameters parameters;
  EXPECT_EQ(SilenceParametersProblem(parameters), std::nullopt);
  parameters.MinSilenceMs = 0;
  EXPECT_EQ(SilenceParametersProblem(parameters), "the minimum silence must be at least 1 ms");
  // Back to 1 ms, the smallest value accepted, so that the threshold is the only problem left to
  // report.
  parameters.MinSilenceMs = 1;
  parameters.ThresholdDb = std::numeric_limits<double>::infinity();
  EXPECT_EQ(SilenceParametersProblem(parameters), "the threshold must be auto or a finite level in dB");
}

struct NothingCase {
  // Becomes part of the test's name, so it must be unique and free of spaces and punctuation, as
  // GoogleTest requires.
  const char* name;
  SilenceReport report;
  std::string line;
};

class NothingFound : public testing::TestWithParam<NothingCase> {};

TEST_P(NothingFound, SaysWhy) {
  EditorState state;
  test::FakeToolkit toolkit;
  ToolkitCells table{toolkit};
  SilenceParameters given;
  // Passes the report's threshold as a typed one, so the expected lines name a plain threshold and
  // not an automatic one.
  given.ThresholdDb = GetParam().report.ThresholdDb;
  EXPECT_EQ(FillProposedRows(state, toolkit, table, given, GetParam().report, kRate), 0);
  EXPECT_EQ(toolkit.log.back(), GetParam().line);
  EXPECT_FALSE(TableHoldsRows(toolkit));
  EXPECT_EQ(state.MarkRow, 0);
}

// Builds a report without segments. Empty levels mean that nothing was measured, whereas minus
// infinity is the level of pure zeros. The quietest level doubles as the noise floor.
SilenceReport Levels(std::optional<double> quietest, std::optional<double> loudest, std::int64_t longest,
                     std::int64_t frames, int dropped, double threshold = -48.0) {
  SilenceReport report;
  report.QuietestDb = quietest;
  report.LoudestDb = loudest;
  report.FloorDb = quietest;
  report.ThresholdDb = threshold;
  report.LongestSilenceFrames = longest;
  report.FrameCount = frames;
  report.Dropped.resize(static_cast<std::size_t>(dropped));
  // Clicks are set whenever nothing was dropped, so the empty, silent and too-quiet cases carry 3
  // clicks as well. The click message therefore cannot be chosen from this count alone.
  report.ClicksIgnored = dropped == 0 ? 3 : 0;
  return report;
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// Each case isolates one reason: no frames, a loudest level of minus infinity, a loudest level
// under the threshold (-52.5 against -48, or -1 against 300), a loud level with nothing dropped,
// and two dropped sounds.
INSTANTIATE_TEST_SUITE_P(
    Cases, NothingFound,
    testing::Values(
        NothingCase{"Empty", Levels({}, {}, 0, 0, 0),
                    "no segment found: the source holds no samples; levels -inf to -inf dB, longest silence 0 ms"},
        NothingCase{"DigitalSilence", Levels(-kInf, -kInf, 8000, 8000, 0, -1000),
                    "no segment found: every sample is zero (digital silence); levels -inf to -inf dB, longest "
                    "silence 8000 ms"},
        NothingCase{"AllBelowTheThreshold", Levels(-90.0, -52.5, 8000, 8000, 0),
                    "no segment found: every block is below the threshold of -48 dB; levels -90.0 to -52.5 dB, "
                    "longest silence 8000 ms"},
        NothingCase{"AllBelowAnAbsurdThreshold", Levels(-90.0, -1.0, 8000, 8000, 0, 300),
                    "no segment found: every block is below the threshold of 300 dB; levels -90.0 to -1.0 dB, "
                    "longest silence 8000 ms"},
        NothingCase{"OnlyClicks", Levels(-kInf, -1.0, 9000, 9000, 0),
                    "no segment found: only clicks reach the threshold of -48 dB (loud for at most 50 ms); levels "
                    "-inf to -1.0 dB, longest silence 9000 ms"},
        NothingCase{"OnlyShortSounds", Levels(-kInf, -1.0, 3000, 9000, 2),
                    "no segment found: every sound is shorter than the minimum segment of 300 ms and far from any "
                    "other; levels -inf to -1.0 dB, longest silence 3000 ms"}),
    [](const testing::TestParamInfo<NothingCase>& info) { return info.param.name; });

// Default parameters leave the threshold automatic. It sits 6 dB above the floor, -40 + 6 = -34,
// and the loudest block at -38 stays below it, so the line must speak of the floor.
TEST(NothingFoundAuto, SaysNoBlockStandsAboveTheFloor) {
  SilenceReport report;
  report.FloorDb = report.QuietestDb = -40.0;
  report.LoudestDb = -38.0;
  report.ThresholdDb = -34.0;
  report.FrameCount = report.LongestSilenceFrames = 5000;
  EXPECT_EQ(NothingFoundLine(SilenceParameters{}, report, kRate),
            "no segment found: no block stands 6 dB above the noise floor (automatic threshold -34 dB); levels "
            "-40.0 to -38.0 dB, longest silence 5000 ms");
}

}  // namespace
}  // namespace k7
