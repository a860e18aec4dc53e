/*
 * Checks how a label text becomes table rows, and how marks become such a text. The suites send
 * bytes through Load, then compare either the filled rows or the message box, where a refusal
 * names its line and reason. Times are decimal seconds in the text and whole milliseconds in the
 * rows. The plain tests at the end need no toolkit: they call ParseLabels, FormatLabels and
 * SecondsToMs directly.
 */
#include <gtest/gtest.h>

#include "segments/LabelFile.h"
#include "segments/Marks.h"
#include "segments/MarksFixture.h"

namespace k7 {
namespace {

using namespace test;  // the marks fixture and its case tables

// A label whose two times are equal is a point: its row runs to the next point, or for the last
// one to 60000 ms. Ranges do not cut it, so in the mix the cue at 5 s ends at 30000, not at 8000
// where the range starts. Of two points at 10 s the first would run from 10000 to 10000, so its
// flag is "ignore", and the second gets the time up to 30 s.
INSTANTIATE_TEST_SUITE_P(
    Labels, MarksFileLoads,
    testing::Values(
        LoadCase{"ranges",
                  "0.000000\t12.345000\tintro\n12.345000\t20.000000\tverse\n25.5\t30\toutro\n",
                  {{"1", "WRITE", "0", "12345", "intro"},
                   {"2", "WRITE", "12345", "20000", "verse"},
                   {"3", "WRITE", "25500", "30000", "outro"}}},
        LoadCase{"pointsCutToTheNextAndTheEnd",
                  "10.000000\t10.000000\tone\n25.000000\t25.000000\ttwo\n40\t40\tthree\n",
                  {{"1", "WRITE", "10000", "25000", "one"},
                   {"2", "WRITE", "25000", "40000", "two"},
                   {"3", "WRITE", "40000", "60000", "three"}}},
        LoadCase{"aMixOfPointsAndRanges",
                  "5\t5\tcue\n8\t12\trange\n30\t30\tlater\n",
                  {{"1", "WRITE", "5000", "30000", "cue"},
                   {"2", "WRITE", "8000", "12000", "range"},
                   {"3", "WRITE", "30000", "60000", "later"}}},
        LoadCase{"crLfLineEnds",
                  "1\t2\ta\r\n3\t4\tb\r\n",
                  {{"1", "WRITE", "1000", "2000", "a"}, {"2", "WRITE", "3000", "4000", "b"}}},
        LoadCase{"tabsAndBlanksInTheText",
                  "1\t2\t two  words\tand a tab \n",
                  {{"1", "WRITE", "1000", "2000", " two  words\tand a tab "}}},
        LoadCase{"blankSeparatedFieldsAndNoText",
                  "1.5   2.5   a title\n3 4\n",
                  {{"1", "WRITE", "1500", "2500", "a title"}, {"2", "WRITE", "3000", "4000", "1"}}},
        LoadCase{"roundingToTheNearestMs",
                  "0.0004\t0.0005\ta\n1.23449\t1.9999\tb\n",
                  {{"1", "WRITE", "0", "1", "a"}, {"2", "WRITE", "1234", "2000", "b"}}},
        LoadCase{"frequencyLinesAndBlankLinesPassedOver",
                  "1\t2\ta\n\\\t100.0\t2000.0\n\n3\t4\tb\n",
                  {{"1", "WRITE", "1000", "2000", "a"}, {"2", "WRITE", "3000", "4000", "b"}}},
        // Once "ignore", which passed the row over in silence: as "WRITE" the split names it and
        // fails, as it does for the same row of a list file.
        LoadCase{"backwardsRangeIsWrittenToBeNamed", "9\t4\tback\n", {{"1", "WRITE", "9000", "4000", "back"}}},
        LoadCase{"carriageReturnsAloneEndLines",
                  "1\t2\ta\r3\t4\tb\r\r5\t6\tc",
                  {{"1", "WRITE", "1000", "2000", "a"}, {"2", "WRITE", "3000", "4000", "b"}, {"3", "WRITE", "5000", "6000", "c"}}},
        LoadCase{"twoPointsAtOneTimeGiveOneEmptyRow",
                  "10\t10\tone\n10\t10\ttwo\n30\t30\tthree\n",
                  {{"1", "ignore", "10000", "10000", "one"},
                   {"2", "WRITE", "10000", "30000", "two"},
                   {"3", "WRITE", "30000", "60000", "three"}}}),
    kCaseName);

struct EncodingCase {
  const char* name;
  std::string bytes;
};

class LabelFileEncodings : public MarksFileTest, public testing::WithParamInterface<EncodingCase> {};

// Every encoding must give the same rows. In the second title 81 60 must become the full-width
// tilde and 87 40 the circled one, as code page 932 maps them, and the ideographic space 81 40
// must stay inside the title.
TEST_P(LabelFileEncodings, JapaneseLabelsComeInAsUtf8) {
  Load(GetParam().bytes);
  EXPECT_TRUE(toolkit.boxes.empty()) << BoxText();
  EXPECT_EQ(FilledRows(), (std::vector<Cells>{{"1", "WRITE", "0", "1000", "イントロ"},
                                              {"2", "WRITE", "1000", "2000", "～①　二"}}));
}

// The byte-order mark is a literal of its own because a hex escape takes in all hex digits that
// follow: joined, the escape for BF would swallow the 0 of the first time.
INSTANTIATE_TEST_SUITE_P(
    Labels, LabelFileEncodings,
    testing::Values(EncodingCase{"utf8", "0\t1\tイントロ\n1\t2\t～①　二\n"},
                    EncodingCase{"utf8WithBom", "\xEF\xBB\xBF" "0\t1\tイントロ\r\n1\t2\t～①　二\r\n"},
                    EncodingCase{"cp932", "0\t1\t\x83\x43\x83\x93\x83\x67\x83\x8d\r\n"
                                          "1\t2\t\x81\x60\x87\x40\x81\x40\x93\xf1\r\n"}),
    kCaseName);

INSTANTIATE_TEST_SUITE_P(
    Labels, MarksFileRefusals,
    testing::Values(
        RefusalCase{"commaForPoint", "1\t2\ta\n1,5\t2\tb\n",
                    "Cannot read marks file: line 2: a time is not seconds with a decimal point"},
        RefusalCase{"negative", "\n-1\t2\ta\n",
                    "Cannot read marks file: line 2: a time is not seconds with a decimal point"},
        RefusalCase{"pastTheLongestSource", "1\t2147483.648\ta\n",
                    "Cannot read marks file: line 1: a time is past 2147483.647 seconds, the longest a row holds"},
        RefusalCase{"pastTheLongestSourceBesideABadTime", "99999999\t1e3\ta\n",
                    "Cannot read marks file: line 1: a time is not seconds with a decimal point"},
        RefusalCase{"bomButNotUtf8", "\xEF\xBB\xBF" "1\t2\ta\n3\t4\t\x83\x43\n",
                    "Cannot read marks file: line 2: not UTF-8 text"},
        RefusalCase{"neitherUtf8NorCp932", "1\t2\ta\n3\t4\t\x83\n",
                    "Cannot read marks file: line 2: neither UTF-8 nor Shift-JIS text"},
        // Not UTF-8 as a whole, so Shift-JIS, where the first line is evidently UTF-8.
        RefusalCase{"cp932AfterUtf8", "1\t2\tイントロ\n3\t4\tplain\n5\t6\t\x83\x43\x83\x93\n",
                    "Cannot read marks file: line 1: UTF-8 text in a Shift-JIS file"},
        RefusalCase{"utf8AfterCp932", "1\t2\t\x83\x43\x83\x93\r\n3\t4\tイントロ\r\n",
                    "Cannot read marks file: line 2: UTF-8 text in a Shift-JIS file"},
        RefusalCase{"byteOrderMarkBeforeALaterLine", "1\t2\ta\n\xEF\xBB\xBF" "3\t4\tb\n",
                    "Cannot read marks file: line 2: a byte-order mark before its text"}),
    kCaseName);

// Half-width kana in Shift-JIS ("ﾅｶ", C5 B6) are valid UTF-8 as well: the whole file decides.
TEST_F(MarksFileTest, AShiftJisFileWhoseFirstTitleIsAlsoValidUtf8ReadsAsShiftJis) {
  // 8A cannot start a UTF-8 character, so the second title rules that encoding out for both lines.
  Load("1\t2\t\xC5\xB6\r\n3\t4\t\x8A\xBF\x8E\x9A\r\n");
  EXPECT_TRUE(toolkit.boxes.empty()) << BoxText();
  EXPECT_EQ(FilledRows(), (std::vector<Cells>{{"1", "WRITE", "1000", "2000", "ﾅｶ"}, {"2", "WRITE", "3000", "4000", "漢字"}}));
  // Alone, the same bytes are valid UTF-8 and read as such.
  Load("1\t2\t\xC5\xB6\r\n");
  EXPECT_EQ(FilledRows(), (std::vector<Cells>{{"1", "WRITE", "1000", "2000", "\xC5\xB6"}}));
}

TEST_F(MarksFileTest, MoreLabelsThanTheTableHoldsAreRefusedNotDropped) {
  std::string text;
  for (int i = 0; i < 101; ++i) text += std::to_string(i) + "\t" + std::to_string(i) + ".5\tx\n";
  Load(text);
  EXPECT_EQ(BoxText(), "Cannot read marks file: line 101: more rows than the table's 100\n" + dir.File("marks.txt") +
                           "\n101 rows: the table holds 100; split them with kolbrane7-cli split --labels FILE");
  // A refused file must not leave its first 100 rows behind in the table.
  EXPECT_EQ(toolkit.CellText(kEndColumn, 0), "");
  text.erase(text.rfind("100\t"));
  toolkit.boxes.clear();
  Load(text);
  EXPECT_TRUE(toolkit.boxes.empty());
  EXPECT_EQ(Row(99), (Cells{"100", "WRITE", "99000", "99500", "x"}));
  EXPECT_EQ(state.MarkRow, 99);
}

// A file of short lines past kMostMarks would take gigabytes of rows: it is refused at the
// first mark past it, before any more are held.
TEST(Labels, AFileOfMoreMarksThanTheMostIsRefusedAtTheFirstPastIt) {
  std::string text;
  for (std::size_t i = 0; i < kMostMarks; ++i) text += "1\n";
  const ParsedMarks most = ParseLabels(text);
  EXPECT_FALSE(most.Error);
  EXPECT_EQ(most.Marks.size(), kMostMarks);
  // The blank line counts as a line but not as a mark, so the first mark too many stands at
  // kMostMarks + 2.
  text += "\n2\n";
  const ParsedMarks past = ParseLabels(text);
  ASSERT_TRUE(past.Error);
  EXPECT_EQ(past.Error->Line, static_cast<int>(kMostMarks) + 2);
  EXPECT_EQ(past.Error->Reason, "more than " + std::to_string(kMostMarks) + " rows, the most a table takes");
}

TEST(Labels, FormatWritesSecondsWithSixDecimals) {
  // The sign must survive a whole part of zero: -20 ms is -0.020000, not 0.020000.
  EXPECT_EQ(FormatLabels({{0, 12345, "intro"}, {12345, 2000000000, "two words"}, {-1500, -20, "typed"}}),
            "0.000000\t12.345000\tintro\n12.345000\t2000000.000000\ttwo words\n-1.500000\t-0.020000\ttyped\n");
}

TEST(Labels, SecondsToMsRoundsHalvesUp) {
  EXPECT_EQ(SecondsToMs("1.0005"), 1001);
  EXPECT_EQ(SecondsToMs("1.00049999"), 1000);
  EXPECT_EQ(SecondsToMs(".5"), 500);
  EXPECT_EQ(SecondsToMs("2147483.647"), 2147483647);
  EXPECT_EQ(SecondsToMs("2147483.6474"), 2147483647);
  // This is 2147483647.5 ms, which rounds up to one past the largest 32-bit value, so the range
  // must hold after rounding too.
  EXPECT_EQ(SecondsToMs("2147483.6475"), std::nullopt);
  for (const char* bad : {"", ".", "1e3", "+1", "1.2.3", " 1", "0x10"}) EXPECT_EQ(SecondsToMs(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace k7
