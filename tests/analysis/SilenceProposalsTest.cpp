#include "analysis/SilenceProposals.h"

#include <gtest/gtest.h>

#include "core/EditorState.h"
#include "support/FakeToolkit.h"

namespace k7 {
namespace {

using Lines = std::vector<std::string>;
constexpr std::uint32_t kRate = 1000;  // a frame is a millisecond

Lines RowCells(const Toolkit& toolkit, int row) {
  Lines cells;
  for (int col = 0; col < 5; ++col) cells.push_back(toolkit.CellText(col, row));
  return cells;
}

SilenceReport ReportOf(const std::vector<FrameSpan>& segments) {
  SilenceReport report;
  for (const FrameSpan& segment : segments) report.Segments.push_back({segment, segment});
  report.QuietestDb = -70.25;
  report.LoudestDb = -3.0;
  report.LongestSilenceFrames = 4000;
  report.FrameCount = 100000;
  return report;
}

class SilenceProposalsTest : public testing::Test {
 protected:
  SilenceProposalsTest() { NumberSegmentRows(toolkit); }
  EditorState state;
  test::FakeToolkit toolkit;
  SilenceParameters parameters;
};

TEST_F(SilenceProposalsTest, FillsRowsAsEndMarksWouldAndLogsEach) {
  toolkit.SetRow(5, "ignore", "1", "2", "old");
  SilenceReport report = ReportOf({{150, 2950}, {4750, 9001}});
  report.Segments[0].Sound = {400, 2700};
  report.Dropped.push_back({3500, 3510});
  EXPECT_TRUE(TableHoldsRows(toolkit));

  EXPECT_EQ(FillProposedRows(state, toolkit, parameters, report, kRate), 2);
  EXPECT_EQ(RowCells(toolkit, 0), (Lines{"1", "WRITE", "150", "2950", "0"}));
  EXPECT_EQ(RowCells(toolkit, 1), (Lines{"2", "WRITE", "4750", "9001", "1"}));
  EXPECT_EQ(RowCells(toolkit, 5), (Lines{"6", "", "", "", ""}));
  EXPECT_EQ(state.MarkRow, 2);
  EXPECT_EQ(toolkit.log, (Lines{"+Find silence",
                                "threshold -48 dB, min silence 1500 ms, min segment 1000 ms, pad 250 ms",
                                "dropped 3500 - 3510 ms: shorter than the minimum segment",
                                "segment 0  150 - 2950 ms (sound 400 - 2700 ms)",
                                "segment 1  4750 - 9001 ms (sound 4750 - 9001 ms)",
                                "2 segments, 1 short sounds dropped; levels -70.2 to -3.0 dB, longest silence 4000 ms"}));
}

TEST_F(SilenceProposalsTest, ProposalsBeyondTheTableAreLogged) {
  std::vector<FrameSpan> segments;
  for (int i = 0; i < 103; ++i) segments.push_back({i * 100, i * 100 + 50});
  EXPECT_EQ(FillProposedRows(state, toolkit, parameters, ReportOf(segments), kRate), 100);
  EXPECT_EQ(RowCells(toolkit, 99), (Lines{"100", "WRITE", "9900", "9950", "99"}));
  EXPECT_EQ(state.MarkRow, 99);
  EXPECT_EQ(toolkit.log.at(toolkit.log.size() - 2), "3 more segments do not fit in the table, from 10000 - 10050 ms");
}

struct NothingCase {
  const char* name;
  SilenceReport report;
  std::string line;
};

class NothingFound : public testing::TestWithParam<NothingCase> {};

TEST_P(NothingFound, SaysWhy) {
  EditorState state;
  test::FakeToolkit toolkit;
  EXPECT_EQ(FillProposedRows(state, toolkit, SilenceParameters{}, GetParam().report, kRate), 0);
  EXPECT_EQ(toolkit.log.back(), GetParam().line);
  EXPECT_FALSE(TableHoldsRows(toolkit));
  EXPECT_EQ(state.MarkRow, 0);
}

SilenceReport Levels(std::optional<double> quietest, std::optional<double> loudest, std::int64_t longest,
                     std::int64_t frames, int dropped) {
  SilenceReport report;
  report.QuietestDb = quietest;
  report.LoudestDb = loudest;
  report.LongestSilenceFrames = longest;
  report.FrameCount = frames;
  report.Dropped.resize(static_cast<std::size_t>(dropped));
  return report;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NothingFound,
    testing::Values(
        NothingCase{"Empty", Levels({}, {}, 0, 0, 0),
                    "no segment found: the source holds no samples; levels -inf to -inf dB, longest silence 0 ms"},
        NothingCase{"AllBelowTheThreshold", Levels(-90.0, -52.5, 8000, 8000, 0),
                    "no segment found: every block is below the threshold of -48 dB; levels -90.0 to -52.5 dB, "
                    "longest silence 8000 ms"},
        NothingCase{"OnlyShortSounds", Levels(-std::numeric_limits<double>::infinity(), -1.0, 3000, 9000, 2),
                    "no segment found: every sound is shorter than the minimum segment of 1000 ms; levels -inf to "
                    "-1.0 dB, longest silence 3000 ms"}),
    [](const testing::TestParamInfo<NothingCase>& info) { return info.param.name; });

}  // namespace
}  // namespace k7
