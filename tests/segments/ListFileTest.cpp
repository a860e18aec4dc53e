/*
 * Checks saving the table to a list file next to the source and loading it back.
 * SaveSourceListFile turns the toolkit's cells into Shift-JIS lines of five fields;
 * OpenSourceListFile turns lines into cells and moves the mark row behind the last row loaded.
 * Both find the file through the toolkit's openFileName. A test sets cells or writes bytes, calls
 * one of them, and compares cells, file bytes, message boxes and the mark row. The toolkit's log
 * holds the list path after a file was saved or loaded, and stays empty when it could not be
 * opened.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/PlatformError.h"
#include "segments/ListFile.h"
#include "support/FakeToolkit.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using test::Box;
using test::Bytes;
using Lines = std::vector<std::string>;

// Copies by length and not up to a terminator, so a text with zero bytes in it reaches the file
// whole.
Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

class ListFileTest : public testing::Test {
 protected:
  // The number column is filled with 1 to 100 beforehand, so an untouched row reads as its number
  // and four empty cells, and a refused save can name a row by that cell.
  ListFileTest() {
    toolkit.openFileName = dir.File("take1.wav");
    for (int row = 0; row < 100; ++row) toolkit.SetCellText(0, row, std::to_string(row + 1));
  }
  Lines RowCells(int row) {
    Lines cells;
    for (int col = 0; col < 5; ++col) cells.push_back(toolkit.CellText(col, row));
    return cells;
  }
  // The ending is added to the full source name, not put in place of .wav.
  std::string ListPath() { return dir.File("take1.wav.txt"); }
  void WriteList(const std::string& bytes) { test::WriteFile(ListPath(), AsBytes(bytes)); }

  test::TempDir dir;
  std::int32_t markRow = 0;  // the row the next mark goes to
  test::FakeToolkit toolkit;
};

// Row 4 has a start but no end, so the save stops there and the complete row 5 is left out. An
// empty flag is written as (null) and an empty title as NO_TITLE: fields are separated by blanks,
// so an empty one would leave the line with four, which a load refuses.
TEST_F(ListFileTest, SavesRowsUpToTheFirstWithoutAnEndInShiftJis) {
  toolkit.SetRow(0, "WRITE", "0", "12345", "イントロ");
  toolkit.SetRow(1, "ignore", "12345", "20000", "");
  toolkit.SetRow(2, "", "20000", "30000", "～①");
  toolkit.SetCellText(2, 3, "40000");  // a start only
  toolkit.SetRow(4, "WRITE", "50000", "60000", "never saved");
  SaveSourceListFile(toolkit);
  EXPECT_EQ(toolkit.log, Lines{ListPath()});
  EXPECT_EQ(test::ReadFile(ListPath()),
            AsBytes("1 WRITE 0 12345 \x83\x43\x83\x93\x83\x67\x83\x8d\r\n"
                    "2 ignore 12345 20000 NO_TITLE \r\n"
                    "3 (null) 20000 30000 \x81\x60\x87\x40\r\n"));
}

// The first title holds an ideographic space, which must not separate fields as an ASCII blank
// does.
TEST_F(ListFileTest, RoundTripKeepsTheCellsAndTheMarkRowFollows) {
  toolkit.SetRow(0, "WRITE", "0", "12345", "イントロ　一");
  toolkit.SetRow(1, "ignore", "12345", "20000", "");
  toolkit.SetRow(2, "", "20000", "30000", "～①");
  SaveSourceListFile(toolkit);
  test::FakeToolkit loaded;
  loaded.openFileName = toolkit.openFileName;
  loaded.SetCellText(2, 5, "kept");
  OpenSourceListFile(markRow, loaded);
  for (int row = 0; row < 3; ++row) {
    Lines expected = RowCells(row);
    if (expected[4].empty()) expected[4] = "NO_TITLE";
    if (expected[1].empty()) expected[1] = "(null)";
    Lines got;
    for (int col = 0; col < 5; ++col) got.push_back(loaded.CellText(col, row));
    EXPECT_EQ(got, expected);
  }
  // Row 5 is beyond the three lines of the file, and a load leaves such rows as they were.
  EXPECT_EQ(loaded.CellText(2, 5), "kept");
  EXPECT_EQ(markRow, 3);
  EXPECT_EQ(loaded.log, Lines{ListPath()});
}

TEST_F(ListFileTest, LoadKeepsTheFilesNumbersReformatted) {
  // Numbers are parsed and printed anew, so a plus sign and leading zeros go. The third range runs
  // backwards, from 20 to 10, and loads as it stands.
  WriteList("7 WRITE 0 10 a\r\n+08 WRITE 10 20 b\n0009 ignore 20 10 c\r\n");
  OpenSourceListFile(markRow, toolkit);
  EXPECT_EQ(toolkit.CellText(0, 0), "7");
  EXPECT_EQ(toolkit.CellText(0, 1), "8");
  EXPECT_EQ(RowCells(2), (Lines{"9", "ignore", "20", "10", "c"}));
}

struct CountCase {
  int lines;
  int rowsFilled;
  int markRow;
};

class ListFileLoadCounts : public ListFileTest, public testing::WithParamInterface<CountCase> {};

TEST_P(ListFileLoadCounts, MarkRowStaysInTheTable) {
  std::string text;
  for (int i = 0; i < GetParam().lines; ++i) {
    text += std::to_string(i + 1) + " WRITE " + std::to_string(i) + " " + std::to_string(i + 1) + " t" +
            std::to_string(i) + "\r\n";
  }
  WriteList(text);
  OpenSourceListFile(markRow, toolkit);
  // The mark row is the number of rows loaded, but at most 99. With 99 lines it is the one free
  // row left; with 100 or 120 it is the last filled row, as there is none after it.
  EXPECT_EQ(markRow, GetParam().markRow);
  const int filled = GetParam().rowsFilled;
  if (filled > 0) {
    EXPECT_EQ(toolkit.CellText(4, filled - 1), "t" + std::to_string(filled - 1));
  }
  // With a full table there is no row behind the last one to look at.
  if (filled < 100) {
    EXPECT_EQ(toolkit.CellText(4, filled), "");
  }
}

INSTANTIATE_TEST_SUITE_P(ListFile, ListFileLoadCounts,
                         testing::Values(CountCase{0, 0, 0}, CountCase{3, 3, 3}, CountCase{98, 98, 98},
                                         CountCase{99, 99, 99}, CountCase{100, 100, 99},
                                         CountCase{120, 100, 99}));

struct MalformedCase {
  const char* name;
  std::string text;
  int rowsLoaded;
  // Counted from 1 with blank lines included, so it can be more than rowsLoaded + 1.
  int badLine;
};

class ListFileMalformed : public ListFileTest, public testing::WithParamInterface<MalformedCase> {};

TEST_P(ListFileMalformed, LoadKeepsTheRowsBeforeTheLineAndNamesIt) {
  WriteList(GetParam().text);
  OpenSourceListFile(markRow, toolkit);
  const int loaded = GetParam().rowsLoaded;
  EXPECT_EQ(markRow, loaded);
  // Nothing of the bad line reaches a row, nor shifts into the next.
  for (int row = loaded; row < loaded + 2; ++row) EXPECT_EQ(RowCells(row), (Lines{std::to_string(row + 1), "", "", "", ""}));
  // A case that loads any rows must therefore begin with the row "1 WRITE 0 10 a".
  if (loaded > 0) {
    EXPECT_EQ(RowCells(0), (Lines{"1", "WRITE", "0", "10", "a"}));
  }
  EXPECT_EQ(toolkit.boxes, (std::vector<Box>{{"Cannot Read list file: line " + std::to_string(GetParam().badLine),
                                              "ErrorMessage", BoxIcon::None}}));
}

INSTANTIATE_TEST_SUITE_P(
    ListFile, ListFileMalformed,
    testing::Values(MalformedCase{"wordForNumber", "1 WRITE 0 10 a\r\nx WRITE 10 20 b\r\n", 1, 2},
                    MalformedCase{"wordForStart", "1 WRITE zero 10 a\r\n", 0, 1},
                    MalformedCase{"endsAfterFirstField", "1 WRITE 0 10 a\r\n2", 1, 2},
                    MalformedCase{"endsInsideALine", "1 WRITE 0 10 a\r\n2 WRITE 10", 1, 2},
                    MalformedCase{"cutShortBeforeTheNextLine", "1 WRITE 0 10 a\r\n2 WRITE 0\r\n3 WRITE 10 20 b\r\n", 1, 2},
                    MalformedCase{"blankLinesCount", "\r\n1 WRITE 0 10 a\r\n\r\n \t\r\nx\r\n", 1, 5},
                    MalformedCase{"titleWithABlank", "1 WRITE 0 10 two words\r\n2 WRITE 10 20 b\r\n", 0, 1},
                    MalformedCase{"numberOutOfRange", "99999999999 WRITE 0 10 a\r\n", 0, 1},
                    MalformedCase{"neitherShiftJisNorUtf8", "1 WRITE 0 10 a\r\n2 WRITE 0 10 \x81\r\n", 1, 2},
                    MalformedCase{"binary", "\x01\x02\x03", 0, 1},
                    MalformedCase{"lineOver64KiB", "1 WRITE 0 10 a\r\n2 WRITE 0 10 " + std::string(65536, 'x') + "\r\n", 1, 2},
                    MalformedCase{"zerosWithoutALineEnd", "1 WRITE 0 10 a\n" + std::string(1 << 20, '\0'), 1, 2},
                    MalformedCase{"utf8AfterShiftJis", "1 WRITE 0 10 a\r\n2 WRITE 10 20 \x83\x43\r\n3 WRITE 20 30 イントロ\r\n", 2, 3},
                    // Not UTF-8 as a whole, so Shift-JIS, in which the UTF-8 line is refused.
                    MalformedCase{"shiftJisAfterUtf8", "1 WRITE 0 10 a\r\n2 WRITE 10 20 一曲目\r\n3 WRITE 20 30 \x83\x43\x83\x93\r\n", 1, 2},
                    MalformedCase{"badLineAfterOldMacLineEnds", "1 WRITE 0 10 a\r\r2 WRITE 10 20 b\rx\r", 2, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListFileTest, OldMacLineEndsEndLines) {
  WriteList("1 WRITE 0 10 a\r2 WRITE 10 20 b\r\r\n3 WRITE 20 30 c");
  OpenSourceListFile(markRow, toolkit);
  EXPECT_TRUE(toolkit.boxes.empty());
  EXPECT_EQ(RowCells(2), (Lines{"3", "WRITE", "20", "30", "c"}));
  EXPECT_EQ(markRow, 3);
}

TEST_F(ListFileTest, ACrLfSplitBetweenTwoReadsIsOneLineEnd) {
  // The CR is the last byte of the first 64 KiB read, its LF the first of the next.
  WriteList("1 WRITE 0 10 " + std::string(65536 - 13 - 1, 'x') + "\r\nx\r\n");
  OpenSourceListFile(markRow, toolkit);
  EXPECT_EQ(toolkit.boxes, (std::vector<Box>{{"Cannot Read list file: line 2", "ErrorMessage", BoxIcon::None}}));
}

// The limit of 65536 bytes is for the line without its line end: 13 bytes before the title and the
// rest in it.
TEST_F(ListFileTest, ALineOfExactly64KiBIsRead) {
  const std::string title(65536 - 13, 'x');
  WriteList("1 WRITE 0 10 " + title + "\n");
  OpenSourceListFile(markRow, toolkit);
  EXPECT_TRUE(toolkit.boxes.empty());
  EXPECT_EQ(toolkit.CellText(4, 0), title);
}

struct PastTableCase {
  const char* name;
  std::string after;  // what follows 100 rows
  const char* box;    // nothing when empty
};

class ListFilePastTheTable : public ListFileTest, public testing::WithParamInterface<PastTableCase> {};

// The table takes 100 rows; what the file holds beyond them is counted, not lost unsaid.
TEST_P(ListFilePastTheTable, RowsStayLoadedAndTheRestIsCounted) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "1 WRITE 0 10 a\r\n";
  WriteList(text + GetParam().after);
  OpenSourceListFile(markRow, toolkit);
  const std::vector<Box> boxes =
      *GetParam().box ? std::vector<Box>{{GetParam().box, "ErrorMessage", BoxIcon::None}} : std::vector<Box>{};
  EXPECT_EQ(toolkit.boxes, boxes);
  EXPECT_EQ(markRow, 99);
  // All 100 lines carry the number 1, so a 1 here instead of the fixture's 100 shows that the last
  // row came from the file.
  EXPECT_EQ(RowCells(99), (Lines{"1", "WRITE", "0", "10", "a"}));
}

// Only lines that hold text are counted: fiveRows has six lines behind the table, one of them
// blank, and reports 5. No line there is named as bad, whatever it holds.
INSTANTIATE_TEST_SUITE_P(
    ListFile, ListFilePastTheTable,
    testing::Values(PastTableCase{"nothing", "", ""}, PastTableCase{"blankLines", "\r\n  \r\n\r\n", ""},
                    PastTableCase{"fiveRows", "2 WRITE 0 10 b\r\n\r\n3 WRITE 0 10 c\r\n4 x 0 0 d\r\n5 x 0 0 e\r\n6 x 0 0 f\r\n",
                                  "Cannot Read list file: only its first 100 rows were loaded; lines not loaded: 5"},
                    // A bad line there is not read as a row, but it is counted.
                    PastTableCase{"badLine", "2 WRITE 0\r\n",
                                  "Cannot Read list file: only its first 100 rows were loaded; lines not loaded: 1"},
                    PastTableCase{"overlongLine", std::string(70000, 'x'),
                                  "Cannot Read list file: only its first 100 rows were loaded; lines not loaded: 1"}),
    [](const auto& info) { return std::string(info.param.name); });

struct EncodingCase {
  const char* name;
  std::string text;
  const char* title;
};

class ListFileEncodings : public ListFileTest, public testing::WithParamInterface<EncodingCase> {};

TEST_P(ListFileEncodings, TitlesReadAsTheFileWasWritten) {
  WriteList(GetParam().text);
  OpenSourceListFile(markRow, toolkit);
  EXPECT_TRUE(toolkit.boxes.empty());
  EXPECT_EQ(RowCells(0), (Lines{"1", "WRITE", "0", "10", GetParam().title}));
  // One row in each case: a byte-order mark on a line of its own makes that line blank, not bad.
  EXPECT_EQ(markRow, 1);
}

// "イントロ" in UTF-8 happens to be valid Shift-JIS as well.
INSTANTIATE_TEST_SUITE_P(
    ListFile, ListFileEncodings,
    testing::Values(EncodingCase{"shiftJis", "1 WRITE 0 10 \x83\x43\x83\x93\x83\x67\x83\x8d\r\n", "イントロ"},
                    EncodingCase{"utf8WithByteOrderMark", "\xEF\xBB\xBF" "1 WRITE 0 10 イントロ\r\n", "イントロ"},
                    EncodingCase{"utf8ValidAsShiftJisToo", "1 WRITE 0 10 イントロ\r\n", "イントロ"},
                    EncodingCase{"utf8", "1 WRITE 0 10 一曲目\n", "一曲目"},
                    EncodingCase{"byteOrderMarkOnALineOfItsOwn", "\xEF\xBB\xBF\r\n1 WRITE 0 10 一曲目\r\n", "一曲目"},
                    // Half-width kana "ﾅｶ" in Shift-JIS are valid UTF-8 (U+0176) too; alone they read so.
                    EncodingCase{"ambiguousKanaAloneReadAsUtf8", "1 WRITE 0 10 \xC5\xB6\r\n", "\xC5\xB6"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the save writes for "ﾅｶ" (C5 B6) is valid UTF-8 as well: the whole file decides.
TEST_F(ListFileTest, ASavedShiftJisFileWhoseFirstTitleIsAlsoValidUtf8LoadsBack) {
  toolkit.SetRow(0, "WRITE", "0", "10", "ﾅｶ");
  toolkit.SetRow(1, "WRITE", "10", "20", "漢字");
  SaveSourceListFile(toolkit);
  // The rest depends on these bytes. C5 B6 is valid in both encodings, while 8A cannot start a
  // UTF-8 character and so decides for Shift-JIS.
  ASSERT_EQ(test::ReadFile(ListPath()), AsBytes("1 WRITE 0 10 \xC5\xB6\r\n2 WRITE 10 20 \x8A\xBF\x8E\x9A\r\n"));
  // Emptied so that the cells compared below can only come from the load.
  toolkit.SetRow(0, "", "", "", "");
  toolkit.SetRow(1, "", "", "", "");
  OpenSourceListFile(markRow, toolkit);
  EXPECT_TRUE(toolkit.boxes.empty());
  EXPECT_EQ(RowCells(0), (Lines{"1", "WRITE", "0", "10", "ﾅｶ"}));
  EXPECT_EQ(RowCells(1), (Lines{"2", "WRITE", "10", "20", "漢字"}));
}

TEST_F(ListFileTest, ADirectoryCannotBeOpenedAsTheListFile) {
  // On Linux a directory can be opened for reading and fails only at the first read, but the user
  // must still get the box for a file that cannot be opened.
  std::filesystem::create_directory(ListPath());
  OpenSourceListFile(markRow, toolkit);
  EXPECT_EQ(toolkit.boxes,
            (std::vector<Box>{{"Cannot Open list file\n" + ListPath() + ": Is a directory", "ErrorMessage", BoxIcon::None}}));
  EXPECT_TRUE(toolkit.log.empty());
}

TEST_F(ListFileTest, LongTokensAreKeptWhole) {
  const std::string title(500, 'x');
  WriteList("1 WRITE 0 10 " + title + "\r\n");
  OpenSourceListFile(markRow, toolkit);
  EXPECT_EQ(toolkit.CellText(4, 0), title);
}

TEST_F(ListFileTest, NoListFileShowsTheBoxAndChangesNothing) {
  toolkit.SetRow(0, "WRITE", "0", "10", "a");
  // A value other than 0, so that a reset by the failed load would show.
  markRow = 4;
  OpenSourceListFile(markRow, toolkit);
  EXPECT_EQ(toolkit.boxes, (std::vector<Box>{{"Cannot Open list file\n" + ListPath() + ": No such file or directory",
                                              "ErrorMessage", BoxIcon::None}}));
  EXPECT_TRUE(toolkit.log.empty());
  EXPECT_EQ(markRow, 4);
  EXPECT_EQ(toolkit.CellText(4, 0), "a");
}

TEST_F(ListFileTest, SaveIntoAMissingDirectoryShowsTheBox) {
  toolkit.openFileName = dir.File("missing/take1.wav");
  toolkit.SetRow(0, "WRITE", "0", "10", "a");
  SaveSourceListFile(toolkit);
  EXPECT_EQ(toolkit.boxes, (std::vector<Box>{{"Cannot Open list file\n" + dir.File("missing/take1.wav.txt") +
                                                  ": No such file or directory",
                                              "ErrorMessage", BoxIcon::None}}));
  EXPECT_TRUE(toolkit.log.empty());
}

TEST_F(ListFileTest, EmptyTableSavesAnEmptyFile) {
  // The first row has no end, so the save stops at once, but it still creates the file.
  SaveSourceListFile(toolkit);
  EXPECT_EQ(test::ReadFile(ListPath()), Bytes{});
}

// The first row could be stored, yet nothing of it may reach the file: the old bytes must still be
// there after the refusal.
TEST_F(ListFileTest, ACellShiftJisCannotHoldRefusesTheSaveAndKeepsTheOldFile) {
  WriteList("1 WRITE 0 10 old\r\n");
  toolkit.SetRow(0, "WRITE", "0", "10", "ok");
  toolkit.SetRow(1, "WRITE", "10", "20", "🎵");
  SaveSourceListFile(toolkit);
  ASSERT_EQ(toolkit.boxes.size(), 1u);
  EXPECT_EQ(toolkit.boxes[0].text, "Cannot Save list file: row 2 holds a character that Shift-JIS cannot store");
  EXPECT_EQ(test::ReadFile(ListPath()), AsBytes("1 WRITE 0 10 old\r\n"));
}

// A table loaded from a list numbered 7, 8 names its rows so, as its number column shows them.
TEST_F(ListFileTest, ARefusedRowIsNamedByItsNumber) {
  WriteList("7 WRITE 0 10 a\r\n8 WRITE 10 20 b\r\n");
  std::int32_t markRow = 0;
  OpenSourceListFile(markRow, toolkit);
  toolkit.SetCellText(4, 1, "two words");  // the title
  toolkit.boxes.clear();
  SaveSourceListFile(toolkit);
  ASSERT_EQ(toolkit.boxes.size(), 1u);
  // The name comes from the number cell, 8, and not from the row's place in the table, which is
  // the second.
  EXPECT_EQ(toolkit.boxes[0].text, "Cannot Save list file: row 8 holds a blank, which a list file cannot store");
}

TEST_F(ListFileTest, ABlankInATitleOrFlagRefusesTheSaveAndKeepsTheOldFile) {
  // Tabs and line ends count as blanks too, and the flag is held to the same rule as the title.
  // Written out, each of these would load as more than five fields or as a broken line.
  for (const auto& [flag, title] : {std::pair{"WRITE", "two words"}, std::pair{"WRITE", "tab\there"},
                                    std::pair{"WRITE", "line\nend"}, std::pair{"WR ITE", "ok"}}) {
    WriteList("1 WRITE 0 10 old\r\n");
    toolkit.boxes.clear();
    toolkit.SetRow(0, "WRITE", "0", "10", "ok");
    toolkit.SetRow(1, flag, "10", "20", title);
    SaveSourceListFile(toolkit);
    EXPECT_EQ(toolkit.boxes, (std::vector<Box>{{"Cannot Save list file: row 2 holds a blank, which a list file cannot store",
                                                "ErrorMessage", BoxIcon::None}}));
    EXPECT_EQ(test::ReadFile(ListPath()), AsBytes("1 WRITE 0 10 old\r\n"));
  }
}

// The start cell holds the letter O, not a zero. Unlike a blank or a character Shift-JIS lacks,
// this ends the save with an exception and not a box, and the file then holds the rows before it
// in place of its old content.
TEST_F(ListFileTest, ANumberCellThatIsNotANumberSavesTheRowsBeforeIt) {
  toolkit.SetRow(0, "WRITE", "0", "10", "a");
  toolkit.SetRow(1, "WRITE", "1O", "20", "b");
  EXPECT_THROW(SaveSourceListFile(toolkit), PlatformError);
  EXPECT_EQ(test::ReadFile(ListPath()), AsBytes("1 WRITE 0 10 a\r\n"));
}

}  // namespace
}  // namespace k7
