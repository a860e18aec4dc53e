/*
 * Checks reading and writing of CUE sheets at two levels. The table-driven cases load text through
 * the marks fixture and compare the resulting table rows or the message box, while the plain tests
 * call ParseCueSheet, ResolveMarks and FormatCueSheet directly. A sheet is parsed into marks with
 * tags, the marks are resolved against a source length and a row limit, and rows can be formatted
 * back to text. Times in a sheet are counted in frames of 1/75 second, so the expected
 * milliseconds are rounded values.
 */
#include <gtest/gtest.h>

#include "segments/CueSheet.h"
#include "segments/MarksFixture.h"

namespace k7 {
namespace {

using namespace test;  // the marks fixture and its case tables

// Expected cells are row number, operation, start, end and title, for a source 60000 ms long. A
// track ends where the next one starts, the last at the source's end: 00:12:37 is 12000 + 37 *
// 1000 / 75 = 12493.3, so the first row ends and the second starts at 12493. An untitled track is
// given its zero-based index as title, one less than its row number. A row whose start equals its
// end loads as "ignore". In the last case, REM MS overrides both the index and the next track's
// start.
INSTANTIATE_TEST_SUITE_P(
    Cue, MarksFileLoads,
    testing::Values(
        LoadCase{"tracksRunToTheNextAndTheLastToTheEnd",
                "REM GENRE Folk\r\nPERFORMER \"Someone\"\r\nTITLE \"The album\"\r\nFILE \"take1.wav\" WAVE\r\n"
                "  TRACK 01 AUDIO\r\n    TITLE \"Opening\"\r\n    INDEX 01 00:00:00\r\n"
                "  TRACK 02 AUDIO\r\n    TITLE \"Second\"\r\n    INDEX 01 00:12:37\r\n"
                "  TRACK 03 AUDIO\r\n    TITLE \"Third\"\r\n    INDEX 01 00:40:74\r\n",
                {{"1", "WRITE", "0", "12493", "Opening"},
                 {"2", "WRITE", "12493", "40987", "Second"},
                 {"3", "WRITE", "40987", "60000", "Third"}}},
        LoadCase{"pregapsAreIgnored",
                "FILE \"take1.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                "  TRACK 02 AUDIO\n    PREGAP 00:02:00\n    INDEX 00 00:10:00\n    INDEX 01 00:12:00\n",
                {{"1", "WRITE", "0", "12000", "0"}, {"2", "WRITE", "12000", "60000", "1"}}},
        LoadCase{"quotedTitlesWithBlanksAndQuotes",
                "FILE \"take 1.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"A  long  title \"\n    INDEX 01 00:01:00\n"
                "  TRACK 02 AUDIO\n    title \"say \"hi\" now\"\n    index 01 00:02:00\n"
                "  TRACK 03 AUDIO\n    TITLE bare words\n    INDEX 01 00:03:00\n",
                {{"1", "WRITE", "1000", "2000", "A  long  title "},
                 {"2", "WRITE", "2000", "3000", "say \"hi\" now"},
                 {"3", "WRITE", "3000", "60000", "bare words"}}},
        LoadCase{"framesRoundedToTheNearestMs",
                "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:01\n"
                "  TRACK 02 AUDIO\n    INDEX 01 00:00:02\n  TRACK 03 AUDIO\n    INDEX 01 00:59:74\n",
                {{"1", "WRITE", "13", "27", "0"}, {"2", "WRITE", "27", "59987", "1"}, {"3", "WRITE", "59987", "60000", "2"}}},
        LoadCase{"shiftJisTitles",
                "FILE \"a.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"\x83\x43\x83\x93\x83\x67\x83\x8d\"\r\n"
                "    INDEX 01 00:00:00\r\n",
                {{"1", "WRITE", "0", "60000", "イントロ"}}},
        LoadCase{"carriageReturnsAloneEndLines",
                "FILE \"a.wav\" WAVE\r  TRACK 01 AUDIO\r    INDEX 01 00:01:00\r  TRACK 02 AUDIO\r    INDEX 01 00:02:00\r",
                {{"1", "WRITE", "1000", "2000", "0"}, {"2", "WRITE", "2000", "60000", "1"}}},
        LoadCase{"twoTracksAtOneTimeGiveOneEmptyRow",
                "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:05:00\n  TRACK 02 AUDIO\n    INDEX 01 00:05:00\n"
                "  TRACK 03 AUDIO\n    INDEX 01 00:09:00\n",
                {{"1", "ignore", "5000", "5000", "0"}, {"2", "WRITE", "5000", "9000", "1"}, {"3", "WRITE", "9000", "60000", "2"}}},
        LoadCase{"exactTimesBeforeTheSourceAndNearTheLongest",
                "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    REM MS -500 700\n    INDEX 01 00:00:00\n"
                "  TRACK 02 AUDIO\n    REM MS 2147483647 2147483647\n    INDEX 01 35791:23:48\n",
                {{"1", "WRITE", "-500", "700", "0"}, {"2", "ignore", "2147483647", "2147483647", "1"}}}),
    kCaseName);

std::string Tracks(int count) {
  std::string text = "FILE \"a.wav\" WAVE\n";
  // Frames carry into seconds at 75: i = 99 gives 00:11:24, which is 11320 ms. The offset of 10
  // keeps the seconds two digits wide.
  for (int i = 0; i < count; ++i) text += "  TRACK " + std::to_string(i + 1) + " AUDIO\n    INDEX 01 00:" +
                                          std::to_string(i / 75 + 10) + ":" + std::to_string(i % 75) + "\n";
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cue, MarksFileRefusals,
    testing::Values(
        RefusalCase{"missingIndex01",
                   "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                   "  TRACK 02 AUDIO\n    TITLE \"x\"\n    INDEX 00 00:05:00\n  TRACK 03 AUDIO\n    INDEX 01 00:09:00\n",
                   "Cannot read marks file: line 4: a TRACK without INDEX 01"},
        RefusalCase{"lastTrackWithoutIndex01", "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n",
                   "Cannot read marks file: line 2: a TRACK without INDEX 01"},
        RefusalCase{"twoFileLines",
                   "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\nFILE \"b.wav\" WAVE\n",
                   "Cannot read marks file: line 4: a second FILE line"},
        RefusalCase{"malformedTime", "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:60:00\n",
                   "Cannot read marks file: line 3: an INDEX that is not a number and mm:ss:ff"},
        RefusalCase{"frameOutOfRange", "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:75\n",
                   "Cannot read marks file: line 3: an INDEX that is not a number and mm:ss:ff"},
        RefusalCase{"badRemMs", "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    REM MS 1 x\n    INDEX 01 00:00:00\n",
                   "Cannot read marks file: line 3: a REM MS that is not two whole numbers of milliseconds"},
        RefusalCase{"hundredAndTwentyTracks", Tracks(120),
                   "Cannot read marks file: line 202: more rows than the table's 100",
                   "120 rows: the table holds 100; split them with kolbrane7-cli split --cue FILE"},
        RefusalCase{"byteOrderMarkBeforeALaterTrack",
                   "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n\xEF\xBB\xBF  TRACK 02 AUDIO\n"
                   "    INDEX 01 00:05:00\n",
                   "Cannot read marks file: line 4: a byte-order mark before its text"}),
    kCaseName);

// Files given as CUE sheets that hold no track are refused by name, never read as no rows.
struct NotACueCase {
  const char* name;
  std::string text;
};

class NotACueSheet : public MarksFileTest, public testing::WithParamInterface<NotACueCase> {};

TEST_P(NotACueSheet, IsRefusedNamingTheFile) {
  // A row is filled beforehand so that the last check can tell a refusal that leaves the table
  // alone from one that clears it first.
  toolkit.SetRow(0, "WRITE", "1", "2", "kept");
  const std::string path = Write("given.cue", GetParam().text);
  LoadMarksFile(state, toolkit, table, path, MarksFormat::Cue);
  // The whole list of boxes is compared, so a second message would fail the test too. The message
  // names the path where other refusals name a line, since no single line is at fault.
  EXPECT_EQ(toolkit.boxes, (std::vector<test::Box>{{"Cannot read marks file: " + path + ": no TRACK, so it is not a CUE sheet",
                                                    "ErrorMessage", BoxIcon::None}}));
  EXPECT_EQ(Row(0), (Cells{"1", "WRITE", "1", "2", "kept"}));
}

// A label file's lines match no CUE command, and remarks with a FILE line are valid CUE but still
// yield no track; each has to end in the same refusal as empty text.
INSTANTIATE_TEST_SUITE_P(Cue, NotACueSheet,
                         testing::Values(NotACueCase{"aLabelFile", "0.000000\t1.000000\tintro\n"},
                                         NotACueCase{"empty", ""},
                                         NotACueCase{"onlyRemarks", "REM GENRE Folk\r\nFILE \"a.wav\" WAVE\r\n"}),
                         kCaseName);

// The largest sheet the table takes, the counterpart of the 120-track refusal. The last track
// starts at 11320 ms and runs to the source's end, and the marked row ends up on the last index,
// 99.
TEST_F(MarksFileTest, AHundredTracksFillTheTable) {
  Load(Tracks(100));
  EXPECT_TRUE(toolkit.boxes.empty()) << BoxText();
  EXPECT_EQ(Row(99), (Cells{"100", "WRITE", "11320", "60000", "99"}));
  EXPECT_EQ(state.MarkRow, 99);
}

// One frame is 13.33 ms and two are 26.67, so truncation would give 26 for the second. The other
// way, 6 ms is 0.45 of a frame and 7 ms is 0.525, on either side of the half. 12493 ms goes back
// to frame 937, which is 12 * 75 + 37, the index it came from in the load cases.
TEST(Cue, FramesAndMillisecondsRoundToTheNearest) {
  EXPECT_EQ(CueFramesToMs(1), 13);
  EXPECT_EQ(CueFramesToMs(2), 27);
  EXPECT_EQ(CueFramesToMs(75), 1000);
  EXPECT_EQ(MsToCueFrames(6), 0);
  EXPECT_EQ(MsToCueFrames(7), 1);
  EXPECT_EQ(MsToCueFrames(12493), 937);
}

// INDEX 01 holds only a start, so the gap between 12345 and 20000 and the end at 30000 survive
// only through REM MS.
TEST(Cue, FormatGivesEveryRowAsATrackWithItsExactTimes) {
  EXPECT_EQ(FormatCueSheet({{0, 12345, "intro"}, {20000, 30000, "two words"}}, "take 1.wav"),
            "FILE \"take 1.wav\" WAVE\n"
            "  TRACK 01 AUDIO\n    TITLE \"intro\"\n    REM MS 0 12345\n    INDEX 01 00:00:00\n"
            "  TRACK 02 AUDIO\n    TITLE \"two words\"\n    REM MS 20000 30000\n    INDEX 01 00:20:00\n");
}

TEST(Cue, TracksCarryTheirOwnTagsAndTheSheets) {
  // TITLE, PERFORMER and REM DATE belong to the sheet before the first TRACK and to the track
  // after it. Quotes around a value are optional.
  const ParsedMarks parsed = ParseCueSheet(
      "REM GENRE Folk\nREM DATE \"1999\"\nPERFORMER \"The Trio\"\nTITLE \"Live\"\nFILE \"a.wav\" WAVE\n"
      "  TRACK 01 AUDIO\n    TITLE \"One\"\n    PERFORMER Ann\n    REM DATE 2001\n    INDEX 01 00:00:00\n"
      "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n");
  ASSERT_FALSE(parsed.Error);
  ASSERT_EQ(parsed.Marks.size(), 2u);
  EXPECT_EQ(parsed.Marks[0].Tags, (RowTags{true, "Ann", "2001", "Live", "The Trio", "1999"}));
  // The second track does not inherit Ann or 2001 from the first: its own fields stay empty and
  // only the sheet's are shared.
  EXPECT_EQ(parsed.Marks[1].Tags, (RowTags{false, "", "", "Live", "The Trio", "1999"}));
  EXPECT_TRUE(ParseCueSheet("FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n").Marks[0].Tags.empty());
}

// Every track carries the sheet's tags: a long sheet value over many tracks would multiply
// in memory, so a sheet whose tracks' tags pass 16 MiB in all is refused at the track that
// passes it; long values over a hundred tracks and more read.
TEST(Cue, TagsThatTheTracksMultiplyPastSixteenMebibytesAreRefused) {
  // Repeats the same track number and time on purpose: neither is refused, so only the size of the
  // tags varies.
  const auto sheet = [](std::size_t valueBytes, int tracks) {
    std::string text = "PERFORMER \"" + std::string(valueBytes, 'x') + "\"\nFILE \"a.wav\" WAVE\n";
    for (int track = 0; track < tracks; ++track) text += "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
    return ParseCueSheet(text);
  };
  // 150 copies of 10240 bytes come to about 1.5 MiB. The table's limit of 100 rows does not apply
  // in ParseCueSheet.
  const ParsedMarks many = sheet(10240, 150);
  ASSERT_FALSE(many.Error);
  EXPECT_EQ(many.Marks.size(), 150u);
  // Each track counts 1 MiB, so sixteen reach exactly 16 MiB, which is still allowed, and the
  // seventeenth passes it.
  const ParsedMarks multiplied = sheet(1 << 20, 20);
  ASSERT_TRUE(multiplied.Error);
  EXPECT_EQ(multiplied.Error->Line, 3 + 2 * 16);  // the 17th track's
  EXPECT_EQ(multiplied.Error->Reason, "tags of more than 16 MiB in all, the sheet's counted in every track");
}

TEST(Cue, ASheetWrittenWithItsTagsReadsBackRowForRow) {
  const RowTags sheet{false, "", "", "Live \"at\" Home", "The Trio", "1999"};
  RowTags first = sheet;
  first.TitledTrack = true;
  first.Performer = "Ann";
  first.Date = "2001";
  // The second title equals the default for index 1, so it is not written as a TITLE; the third
  // differs from its default "2" and is. The rows join end to end and the last stops at 3000, the
  // length passed to ResolveMarks below.
  const std::vector<MarkRow> rows = {{0, 1000, "One", 0, first}, {1000, 2000, "1", 0, sheet},
                                     {2000, 3000, "renamed", 0, sheet}};
  const std::string text = FormatCueSheet(rows, "a.wav");
  // Quotes inside a title are written as they are, with no escape; reading takes the outermost
  // pair as the delimiters, so the title comes back unchanged.
  EXPECT_EQ(text.rfind("REM DATE 1999\nPERFORMER \"The Trio\"\nTITLE \"Live \"at\" Home\"\nFILE \"a.wav\" WAVE\n", 0), 0u)
      << text;
  const ParsedMarks parsed = ParseCueSheet(text);
  ASSERT_FALSE(parsed.Error) << text;
  const ResolvedRows back = ResolveMarks(parsed.Marks, 3000, 100);
  ASSERT_EQ(back.Rows.size(), 3u);
  EXPECT_EQ(back.Rows[0], rows[0]);
  // An untitled track keeps the title its reader gives it, and stays untitled.
  EXPECT_EQ(back.Rows[1].Tags, sheet);
  EXPECT_EQ(parsed.Marks[1].Title, "");
  // A title typed over that one is written, and reads back as the track's own.
  EXPECT_EQ(back.Rows[2].Title, "renamed");
  EXPECT_TRUE(back.Rows[2].Tags.TitledTrack);
}

TEST(Cue, ATypedStartBeforeTheSourceGetsAnIndexOtherToolsRead) {
  // An mm:ss:ff time cannot be negative, so the index is held at zero. The load cases show the
  // reader taking -500 from a REM MS beside such an index.
  const std::string sheet = FormatCueSheet({{-500, 1000, "early"}, {-20000, 5000, "earlier"}}, "a.wav");
  EXPECT_EQ(sheet.find(":-"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("    INDEX 01 00:00:00\n  TRACK 02"), std::string::npos) << sheet;
}

TEST(Cue, ASheetOfMoreTracksThanTheMostIsRefusedAtTheFirstPastIt) {
  std::string text = "FILE \"a.wav\" WAVE\n";
  for (std::size_t i = 0; i <= kMostMarks; ++i) text += "TRACK 1 AUDIO\nINDEX 01 0:0:0\n";
  const ParsedMarks past = ParseCueSheet(text);
  ASSERT_TRUE(past.Error);
  EXPECT_EQ(past.Error->Line, 2 * static_cast<int>(kMostMarks) + 2);
  EXPECT_EQ(past.Error->Reason, "more than " + std::to_string(kMostMarks) + " rows, the most a table takes");
}

// 1234 ms would be written as 00:01:18, so an index of 00:03:00 no longer agrees with the REM MS.
// The index then wins and the exact end goes as well: the row runs to 60000, not 5678.
TEST_F(MarksFileTest, ExactTimesYieldToAnEditedIndex) {
  Load("FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    REM MS 1234 5678\n    INDEX 01 00:03:00\n", "a.cue");
  EXPECT_EQ(FilledRows(), (std::vector<Cells>{{"1", "WRITE", "3000", "60000", "0"}}));
}

}  // namespace
}  // namespace k7
