#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>
#include <limits>
#include <random>

#include "core/ControlCharacters.h"
#include "segments/Cp932.h"
#include "segments/CueSheet.h"
#include "segments/LabelFile.h"
#include "segments/ListFile.h"
#include "segments/MarksFixture.h"
#include "segments/MarksOutput.h"
#include "segments/MarksText.h"
#include "segments/SegmentTable.h"
#include "segments/TitleCharacters.h"
#include "session/TableFills.h"
#include "support/FifoWait.h"

namespace k7 {
namespace {

using namespace test;  // the marks fixture and its case tables

// MarkRow must equal the number of loaded rows, so that the next end mark goes below them. The
// path is logged only by a load that succeeds, which is why the failure tests expect an empty log.
TEST_P(MarksFileLoads, IntoTheTable) {
  toolkit.SetRow(7, "WRITE", "1", "2", "left over");
  Load(GetParam().text);
  EXPECT_TRUE(toolkit.boxes.empty()) << BoxText();
  EXPECT_EQ(FilledRows(), GetParam().rows);
  EXPECT_EQ(state.MarkRow, static_cast<int>(GetParam().rows.size()));
  EXPECT_EQ(toolkit.log, std::vector<std::string>{dir.File("marks.txt")});
}

TEST_P(MarksFileRefusals, NameTheLineAndLeaveTheTable) {
  toolkit.SetRow(0, "WRITE", "1", "2", "kept");
  Load(GetParam().text);
  // A line's refusal names the file on a second line.
  const std::string box = std::string(GetParam().box);
  const std::string lastLine = GetParam().lastLine.empty() ? "" : "\n" + GetParam().lastLine;
  EXPECT_EQ(toolkit.boxes, (std::vector<test::Box>{{box.find(": line ") != std::string::npos ? box + "\n" + dir.File("marks.txt") + lastLine : box,
                                                    "ErrorMessage", BoxIcon::None}}));
  EXPECT_EQ(Row(0), (Cells{"1", "WRITE", "1", "2", "kept"}));
  EXPECT_EQ(toolkit.CellText(kEndColumn, 1), "");
}

TEST_F(MarksFileTest, AFileThatCannotBeOpenedShowsTheListBox) {
  LoadMarksFile(state, toolkit, table, dir.File("missing.txt"));
  EXPECT_EQ(toolkit.boxes, (std::vector<test::Box>{{"Cannot Open list file\n" + dir.File("missing.txt") +
                                                        ": No such file or directory",
                                                    "ErrorMessage", BoxIcon::None}}));
  EXPECT_TRUE(toolkit.log.empty());
}

// The window reads the source's list file by a name the user never chose: a FIFO or a device
// standing there is refused at once, not waited on with the window frozen.
TEST_F(MarksFileTest, OpeningTheSourcesListTakesOnlyARegularFile) {
  const std::string fifo = dir.File("take1.wav.txt");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_TRUE(EndsWithoutAWriter(fifo, [&] { OpenMarksFile(state, toolkit, table); }));
  EXPECT_EQ(toolkit.boxes, (std::vector<test::Box>{{"Cannot Open list file\n" + fifo + ": not a regular file",
                                                    "ErrorMessage", BoxIcon::None}}));
  EXPECT_TRUE(toolkit.log.empty());
}

struct ReadErrorCase {
  MarksFormat format;
  const char* box;
};

// The format is passed in by each case, since a file that cannot be read has no content to tell it
// from.
class MarksReadError : public MarksFileTest, public testing::WithParamInterface<ReadErrorCase> {};

// A read that fails is no end of file: the table keeps what it held and a box names the file
// and the system's reason. Reading this process's own memory at offset 0 fails with EIO.
TEST_P(MarksReadError, ShowsTheFileAndTheReasonAndLoadsNothing) {
  toolkit.SetRow(0, "WRITE", "1", "2", "kept");
  LoadMarksFile(state, toolkit, table, "/proc/self/mem", GetParam().format);
  EXPECT_EQ(toolkit.boxes, (std::vector<test::Box>{{std::string(GetParam().box) + "\n/proc/self/mem: Input/output error",
                                                    "ErrorMessage", BoxIcon::None}}));
  EXPECT_EQ(Row(0), (Cells{"1", "WRITE", "1", "2", "kept"}));
}

// The list format has its own wording, "Cannot Read list file"; labels and CUE share the other
// text.
INSTANTIATE_TEST_SUITE_P(MarksFile, MarksReadError,
                         testing::Values(ReadErrorCase{MarksFormat::List, "Cannot Read list file"},
                                         ReadErrorCase{MarksFormat::Labels, "Cannot read marks file"},
                                         ReadErrorCase{MarksFormat::Cue, "Cannot read marks file"}));

// The limit itself is 1 << 20 = 1048576 bytes, and this file is one byte longer. The refusal comes
// before any line is looked at, so the box gives the size as the reason and no line number.
TEST_F(MarksFileTest, AFileLargerThanAnyMarksFileIsNotRead) {
  Load(std::string((1 << 20) + 1, '\n'));
  EXPECT_EQ(BoxText(), "Cannot read marks file: it is larger than 1 MiB");
  EXPECT_TRUE(toolkit.log.empty());
}

// Peak resident memory of this process so far, in KiB.
long PeakKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The command line's table, which grows to what a load fills and so reads files up to 64 MiB.
class GrowingTableToolkit : public test::FakeToolkit {
 public:
  int RowLimit() const override { return std::numeric_limits<int>::max(); }
};

// A marks file at the command line's 64 MiB is held once as it is read, not in buffers that
// double as it grows (each copy on the way resident with the last). Its second byte-order mark
// refuses it at line 1, so that nothing after the read holds another copy.
TEST_F(MarksFileTest, AFileOfTheMostBytesIsHeldOnceAsItIsRead) {
  constexpr std::size_t kBytes = 64 << 20;
  const std::string path = dir.File("large.txt");
  {
    std::ofstream out(path, std::ios::binary);
    out << "\xEF\xBB\xBF\xEF\xBB\xBF";
    out.seekp(kBytes - 1);
    out.put('x');  // the rest a hole, read as zeros
  }
  GrowingTableToolkit growing;
  ToolkitCells growingTable{growing};
  const long before = PeakKib();
  LoadMarksFile(state, growing, growingTable, path);
  const long grown = PeakKib() - before;
  ASSERT_EQ(growing.boxes.size(), 1u);
  EXPECT_EQ(growing.boxes[0].text, "Cannot read marks file: line 1: a byte-order mark before its text\n" + path);
  EXPECT_LT(grown, 96L << 10) << grown << " KiB";  // the file's 64 MiB and little more
}

TEST(MarksText, Utf8ValidationRefusesOverlongsSurrogatesAndTruncation) {
  EXPECT_TRUE(IsWellFormedUtf8("a\xC3\xA9\xE3\x81\x82\xF0\x9F\x8E\xB5"));
  for (const char* bad : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE3\x81", "\x80"}) {
    EXPECT_FALSE(IsWellFormedUtf8(bad));
  }
}

struct DetectCase {
  const char* name;
  std::string bytes;
  MarksFormat format;
};

class MarksDetection : public testing::TestWithParam<DetectCase> {};

TEST_P(MarksDetection, ByContent) { EXPECT_EQ(DetectMarksFormat(GetParam().bytes), GetParam().format); }

// The second field tells a list from labels: "1 WRITE" is a list line, while "0 12" holds two
// times. The Shift_JIS title is not valid UTF-8, so detection has to work on raw bytes before any
// decoding. An empty file counts as a list, and a CUE sheet is recognised behind a byte order
// mark, leading blanks or lower-case keywords.
INSTANTIATE_TEST_SUITE_P(
    Marks, MarksDetection,
    testing::Values(DetectCase{"ourList", "1 WRITE 0 12345 intro\r\n", MarksFormat::List},
                    DetectCase{"ourListShiftJisTitle", "1 WRITE 0 1 \x83\x43\r\n", MarksFormat::List},
                    DetectCase{"empty", "", MarksFormat::List},
                    DetectCase{"labels", "\n0.000000\t1.000000\tintro\n", MarksFormat::Labels},
                    DetectCase{"labelsWithBlanks", "0 12 a b c\n", MarksFormat::Labels},
                    DetectCase{"cueWithBom", "\xEF\xBB\xBFREM GENRE Jazz\nFILE \"a.wav\" WAVE\n", MarksFormat::Cue},
                    DetectCase{"cueLowerCase", "  file \"a.wav\" wave\n", MarksFormat::Cue}),
    kCaseName);

// Our list file, then the other format written from the table it loads, then that read back.
struct RoundTrip {
  // Both writers are wrapped to take only the rows, so the CUE case can bind the source name that
  // its FILE line needs.
  const char* name;
  std::string (*format)(const std::vector<MarkRow>&);
};

class MarksRoundTrip : public MarksFileTest, public testing::WithParamInterface<RoundTrip> {};

TEST_P(MarksRoundTrip, KeepsEveryRow) {
  std::string list;
  std::vector<Cells> expected;
  // Back to back, with gaps, overlapping, ms no frame holds, Japanese and blank-free titles.
  const std::vector<MarkRow> rows = {{0, 12345, "イントロ"},    {12345, 20001, "verse"}, {25007, 31999, "～①"},
                                     {30000, 45678, "overlap"}, {50000, 59999, "t4"},    {59999, 60000, "end"}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    list += number + " WRITE " + std::to_string(rows[i].StartMs) + " " + std::to_string(rows[i].EndMs) + " " +
            *Utf8ToCp932(rows[i].Title) + "\r\n";
    expected.push_back({number, "WRITE", std::to_string(rows[i].StartMs), std::to_string(rows[i].EndMs), rows[i].Title});
  }
  LoadListFile(state.MarkRow, toolkit, Write("take1.wav.txt", list));
  ASSERT_EQ(RowsOf(toolkit), expected);

  test::FakeToolkit back;
  ToolkitCells backTable{back};
  back.openFileName = toolkit.openFileName;
  EditorState backState = state;
  LoadMarksFile(backState, back, backTable, Write("converted", GetParam().format(SegmentTableRows(toolkit))));
  EXPECT_TRUE(back.boxes.empty());
  EXPECT_EQ(RowsOf(back), expected);
  EXPECT_EQ(backState.MarkRow, 6);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, MarksRoundTrip,
    testing::Values(RoundTrip{"labels", [](const std::vector<MarkRow>& rows) { return FormatLabels(rows); }},
                    RoundTrip{"cue", [](const std::vector<MarkRow>& rows) { return FormatCueSheet(rows, "take1.wav"); }}),
    kCaseName);

// Random tables, starts before the source and near the longest one among them, titles and
// source names with quotes, line ends and escape sequences: what marks writes either reads
// back row for row (titles as printed, escaped) or is refused naming why.
std::int32_t PickTime(std::mt19937& random) {
  // One draw in five goes to each kind of time: -100000 to -1, the last 100000 values up to the
  // 32-bit maximum, that maximum itself, exactly 0, and 0 to 60000. Repeating the fixed values
  // makes rows of length 0 likely, which the label writer treats in its own way.
  constexpr std::int32_t kLongest = std::numeric_limits<std::int32_t>::max();
  switch (random() % 5) {
    case 0: return -static_cast<std::int32_t>(random() % 100000) - 1;
    case 1: return kLongest - static_cast<std::int32_t>(random() % 100000);
    case 2: return kLongest;
    case 3: return 0;
    default: return static_cast<std::int32_t>(random() % 60001);
  }
}

TEST(MarksOutput, ReadsBackRowForRowOrIsRefused) {
  std::mt19937 random(23);
  const std::vector<std::string> titles = {"intro",      "two  words", " lead", "say \"hi\"",      "line\nend",
                                           "cr\ronly",   "osc\x1b]0;owned\a", "イントロ", "\xE2\x80\xAEvaw.exe", "tab\there",
                                           "back\\slash", "～①"};
  const std::vector<std::string> names = {"take1.wav", "take \"1\".wav", "line\nTRACK 99.wav", "ｔａｋｅ　１.wav"};
  for (int round = 0; round < 400; ++round) {
    std::vector<MarkRow> rows(random() % 12);
    for (MarkRow& row : rows) row = {PickTime(random), PickTime(random), titles[random() % titles.size()]};
    const std::string name = names[random() % names.size()];
    for (const MarksFormat format : {MarksFormat::Labels, MarksFormat::Cue}) {
      const MarksOutput output = FormatMarksOutput(rows, format, name);
      const auto tab = std::find_if(rows.begin(), rows.end(), [](const MarkRow& row) { return row.Title.find('\t') != std::string::npos; });
      if (format == MarksFormat::Labels && tab != rows.end()) {
        EXPECT_EQ(output.Refusal, "Cannot write labels: row " + std::to_string(tab - rows.begin() + 1) +
                                      " holds a tab in its title, which a label file cannot hold");
        continue;
      }
      const auto early = std::find_if(rows.begin(), rows.end(), [](const MarkRow& row) { return row.StartMs < 0 || row.EndMs < 0; });
      if (format == MarksFormat::Labels && early != rows.end()) {
        EXPECT_EQ(output.Refusal, "Cannot write labels: row " + std::to_string(early - rows.begin() + 1) +
                                      " starts or ends before the source, which a label file cannot hold");
        continue;
      }
      if (format == MarksFormat::Labels &&
          std::all_of(rows.begin(), rows.end(), [](const MarkRow& row) { return row.StartMs == row.EndMs; })) {
        EXPECT_EQ(output.Refusal, "Cannot write labels: no row holds sound, and a label file needs a label");
        continue;
      }
      if (format == MarksFormat::Cue && (!CanNameInFileLine(name) || rows.empty())) {
        EXPECT_NE(output.Refusal.find("Cannot write CUE sheet"), std::string::npos);
        continue;
      }
      ASSERT_EQ(output.Refusal, "");
      const DecodedText text = DecodeMarksText(output.Text);
      ASSERT_FALSE(text.Error) << output.Text;
      const ParsedMarks parsed = format == MarksFormat::Cue ? ParseCueSheet(text.Utf8) : ParseLabels(text.Utf8);
      ASSERT_FALSE(parsed.Error) << parsed.Error->Reason << "\n" << output.Text;
      const ResolvedRows back = ResolveMarks(parsed.Marks, kSourceEndMs, 100);
      // A label file leaves out a row of length 0 (it would read back as a cut point), naming it.
      std::vector<MarkRow> written;
      std::vector<std::string> leftOut;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        if (format == MarksFormat::Labels && rows[i].StartMs == rows[i].EndMs) {
          leftOut.push_back("row " + std::to_string(i + 1) +
                            " has length 0 and holds no sound: left out, since a label file would read it as a cut point");
        } else {
          written.push_back(rows[i]);
        }
      }
      EXPECT_EQ(output.LeftOut, leftOut);
      ASSERT_EQ(back.Rows.size(), written.size()) << output.Text;
      for (std::size_t i = 0; i < written.size(); ++i) {
        MarkRow expected = written[i];
        expected.Title = EscapeControlCharacters(expected.Title);
        // A sheet's track with a TITLE reads back as a track titled by its sheet.
        expected.Tags.TitledTrack = format == MarksFormat::Cue && !expected.Title.empty();
        EXPECT_EQ(back.Rows[i], expected) << output.Text;
      }
      EXPECT_EQ(output.Text.find_first_of("\x1b\a\r"), std::string::npos);
    }
  }
}

// Label files and CUE sheets are UTF-8: a cell still in a list file's Shift-JIS is decoded, and
// bytes of neither encoding are written as escapes rather than copied raw.
TEST(MarksOutput, TitlesThatAreNotUtf8AreWrittenAsUtf8) {
  const std::vector<MarkRow> rows = {{0, 1000, "\x83\x65\x83\x58\x83\x67"}, {1000, 2000, "a\x82"}};
  EXPECT_EQ(FormatMarksOutput(rows, MarksFormat::Labels, "a.wav").Text,
            "0.000000\t1.000000\t\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\n1.000000\t2.000000\ta\\x82\n");
  const std::string sheet = FormatMarksOutput(rows, MarksFormat::Cue, "a.wav").Text;
  EXPECT_NE(sheet.find("TITLE \"\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\""), std::string::npos) << sheet;
  EXPECT_TRUE(IsWellFormedUtf8(sheet));
}

TEST(MarksOutput, ControlAndBidirectionalCharactersAreEscapedAndRefusedInTitles) {
  EXPECT_EQ(EscapeControlCharacters("a\x1b]0;x\a\xE2\x80\xAE\xC2\x9B\x7F\xE2\x81\xA6\xE2\x80\xA8 é"),
            "a\\x1b]0;x\\x07\\u202e\\x9b\\x7f\\u2066\\u2028 é");
  // The marks U+200E, U+200F and U+061C reorder the text as well.
  EXPECT_EQ(EscapeControlCharacters("a\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C" "b"), "a\\u200e\\u200f\\u061cb");
  // The embedding and isolate characters are tested at both ends of their ranges, U+202A and
  // U+202E, then U+2066 and U+2069.
  for (const char* disguise : {"\xE2\x80\xAA", "\xE2\x80\xAE", "\xE2\x81\xA6", "\xE2\x81\xA9", "\xE2\x80\xA8", "\xE2\x80\xA9",
                               "\xE2\x80\x8E", "\xE2\x80\x8F", "\xD8\x9C"}) {
    EXPECT_TRUE(HoldsControlCharacter(std::string("song") + disguise + "vaw.exe")) << disguise;
  }
  // Their neighbours are ordinary text: the zero width joiner, the per mille sign, U+206A, the
  // hyphen U+2010, the Arabic semicolon U+061B.
  for (const char* plain : {"\xE2\x80\x8D", "\xE2\x80\xB0", "\xE2\x81\xAA", "\xE2\x80\x90", "\xD8\x9B", "イントロ～①"}) {
    EXPECT_FALSE(HoldsControlCharacter(plain)) << plain;
  }
}

}  // namespace
}  // namespace k7
