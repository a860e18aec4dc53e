/*
 * Runs the split over a one-second source in a temporary directory and checks which files come out
 * and what the user is told about the rows that give none. A test fills the fake toolkit's table,
 * calls RunSplit() and reads back the log, boxes, status and output directory. The source holds
 * 176400 bytes of samples, 44100 frames of 4 bytes, so a row of 100 ms is 17640 bytes and its file
 * has a header of 44 more. Two smaller groups call the search for clashing rows and the letter
 * case helpers directly, and the last varies the header to move the start of the samples.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/PlatformError.h"
#include "core/FileNameCase.h"
#include "core/WaveHeader.h"
#include "segments/SegmentTable.h"
#include "split/OutputClashes.h"
#include "split/SegmentWriter.h"
#include "split/SplitRun.h"
#include "support/FakeToolkit.h"
#include "support/SplitCaller.h"
#include "support/FileSizeLimit.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using test::Box;
using test::Bytes;
using Lines = std::vector<std::string>;

// A canonical one-second source, an output directory, and a table filled by toolkit.SetRow().
class SplitRunTest : public testing::Test {
 protected:
  SplitRunTest() {
    std::filesystem::create_directory(dir.path() / "out");
    test::WaveRecipe recipe;
    recipe.data = test::CountingData(176400);
    test::WriteFile(dir.File("source.wav"), test::BuildWave(recipe));
    toolkit.openFileName = dir.File("source.wav");
    toolkit.shownDirectory = dir.File("out");
    // Messages name a row by the text of this cell, so the row at index 2 is "row 3" in the tests
    // below unless they change it.
    for (int row = 0; row < 100; ++row) toolkit.SetCellText(0, row, std::to_string(row + 1));
  }
  std::vector<std::string> Outputs() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "out")) {
      names.push_back(entry.path().filename().string());
    }
    // A directory is listed in no fixed order, so the names are sorted to be compared with a
    // literal list.
    std::sort(names.begin(), names.end());
    return names;
  }
  // The boxes' designed texts, without the line that names the row.
  std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    // A text without a line break is kept whole, since find() then gives npos and substr() takes
    // everything.
    for (const Box& box : toolkit.boxes) texts.push_back(box.text.substr(0, box.text.find('\n')));
    return texts;
  }

  test::TempDir dir;
  test::SplitCaller state;
  test::FakeToolkit toolkit;
};

TEST_F(SplitRunTest, WritesEveryWriteRowNamedByItsTitle) {
  toolkit.SetRow(0, "WRITE", "0", "100", "0");
  toolkit.SetRow(1, "WRITE", "100", "200", "1");
  toolkit.SetRow(2, "WRITE", "200", "300", "2");
  RunSplit(state.Split(), toolkit, {});
  EXPECT_EQ(Outputs(), (std::vector<std::string>{"0.wav", "1.wav", "2.wav"}));
  EXPECT_EQ(toolkit.log[0], "+File Open");
  EXPECT_EQ(toolkit.log[14], "data start point = 44");
  EXPECT_EQ(toolkit.log[15], dir.File("out") + "/0.wav");
  // Reading the header logs 15 lines, indexes 0 to 14, and each row written adds 5. Other tests
  // rely on the same offset to find a row's first line at index 15.
  EXPECT_EQ(toolkit.log.size(), 15u + 3 * 5);
  // The status counts rows from 0, so the third row leaves "2".
  EXPECT_EQ(toolkit.status, (Lines{"+Now Writing...", "2"}));
  EXPECT_TRUE(toolkit.visible.at(Control::Split));
  EXPECT_EQ(state.DataStart, 44);
  // 100 ms are 4410 frames of 4 bytes, 17640 bytes, after the header of 44.
  EXPECT_EQ(test::ReadFile(dir.File("out/1.wav")).size(), 44u + 17640u);
}

// A file cut inside its header once logged a data start far past its end (after an extensible
// fmt of 4096 bytes of which 40 are there, 4116); it is the file's length at most now.
TEST_F(SplitRunTest, TheDataStartOfAHeaderCutShortIsTheFilesLengthAtMost) {
  test::WaveRecipe recipe;
  recipe.extensible = true;
  recipe.bitsPerSample = 24;
  Bytes bytes = test::BuildWave(recipe);
  // The RIFF header takes 12 bytes and the fmt chunk's own header 8, so the file now ends at byte
  // 60, 40 bytes into the chunk's body.
  bytes.resize(20 + 40);  // the fmt chunk's first 40 bytes
  // The chunk's size is little-endian at offset 16: 0x00 followed by 0x10 is 0x1000, or 4096. The
  // two bytes above are 0 already.
  bytes[16] = 0x00;  // which says it has 4096
  bytes[17] = 0x10;
  test::WriteFile(dir.File("source.wav"), bytes);
  toolkit.SetRow(0, "WRITE", "0", "100", "a");
  RunSplit(state.Split(), toolkit, {});
  EXPECT_NE(std::find(toolkit.log.begin(), toolkit.log.end(), "data start point = 60"), toolkit.log.end());
  EXPECT_EQ(state.DataStart, 60);
}

TEST_F(SplitRunTest, IgnoredRowsArePassedOverAndAnEmptyEndEndsTheWalk) {
  toolkit.SetRow(0, "WRITE", "0", "100", "a");
  toolkit.SetRow(1, "ignore", "100", "200", "b");
  toolkit.SetRow(2, "write", "200", "300", "c");  // only the exact word counts
  toolkit.SetRow(3, "WRITE", "300", "400", "d");
  // The empty end stops the walk here, so f is not written although its own cells are complete.
  toolkit.SetRow(4, "WRITE", "400", "", "e");
  toolkit.SetRow(5, "WRITE", "500", "600", "f");
  RunSplit(state.Split(), toolkit, {});
  EXPECT_EQ(Outputs(), (std::vector<std::string>{"a.wav", "d.wav"}));
  EXPECT_TRUE(toolkit.boxes.empty());
}

TEST_F(SplitRunTest, EmptyTableOnlyParses) {
  RunSplit(state.Split(), toolkit, {});
  // The 15 lines are those of the header alone; with no row to write, the status is never set.
  EXPECT_EQ(toolkit.log.size(), 15u);
  EXPECT_TRUE(toolkit.status.empty());
  EXPECT_TRUE(Outputs().empty());
}

TEST_F(SplitRunTest, ExistingFileIsRefusedOutsideTheExtendedMode) {
  test::WriteFile(dir.File("out/a.wav"), Bytes(100000, 0xEE));
  toolkit.SetRow(0, "WRITE", "0", "100", "a");
  toolkit.SetRow(1, "WRITE", "100", "200", "b");
  // The refusal costs only its own row: b is still written, but one refused row is enough to make
  // the result false.
  EXPECT_FALSE(RunSplit(state.Split(), toolkit, {}));
  EXPECT_EQ(Boxes(), Lines{"既にファイルが存在します。削除するか、ファイル名を変更してください。"});
  EXPECT_EQ(toolkit.boxes[0].text, Boxes()[0] + "\nrow 1 \"a\": " + dir.File("out/a.wav"));
  EXPECT_EQ(toolkit.boxes[0].title, "エラー");
  EXPECT_EQ(test::ReadFile(dir.File("out/a.wav")), Bytes(100000, 0xEE));
  EXPECT_EQ(Outputs(), (std::vector<std::string>{"a.wav", "b.wav"}));
}

TEST_F(SplitRunTest, ExtendedModeReplacesAnExistingFileWhole) {
  state.ExtendedMode = true;
  // The old file is longer than the 17684 bytes that replace it, so writing over it without
  // cutting it would leave an old tail and fail the size check.
  test::WriteFile(dir.File("out/a.wav"), Bytes(100000, 0xEE));
  toolkit.SetRow(0, "WRITE", "0", "100", "a");
  RunSplit(state.Split(), toolkit, {});
  EXPECT_TRUE(toolkit.boxes.empty());
  EXPECT_EQ(test::ReadFile(dir.File("out/a.wav")).size(), 44u + 17640u);
}

TEST_F(SplitRunTest, TitlesThatCannotNameAFileThereAreRefusedRowByRow) {
  // The directory exists so that "sub/x" could be opened if it were tried; its refusal must
  // therefore come from the title and not from a failed open.
  std::filesystem::create_directory(dir.path() / "out" / "sub");
  toolkit.SetRow(0, "WRITE", "0", "100", "sub/x");
  toolkit.SetRow(1, "WRITE", "0", "100", "../escape");
  toolkit.SetRow(2, "WRITE", "0", "100", "");
  toolkit.SetRow(3, "WRITE", "0", "100", ".");
  toolkit.SetRow(4, "WRITE", "0", "100", "..");
  toolkit.SetRow(5, "WRITE", "0", "100", "fine　title");
  EXPECT_FALSE(RunSplit(state.Split(), toolkit, {}));
  EXPECT_EQ(Boxes(), Lines(5, "出力ファイルがオープンできません。"));
  // Each box names its own row, so that five refusals are five different lines.
  EXPECT_EQ(toolkit.boxes[1].text,
            "出力ファイルがオープンできません。\nrow 2 \"../escape\": the title cannot name a file in the output directory");
  EXPECT_EQ(Outputs(), (std::vector<std::string>{"fine　title.wav", "sub"}));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "out" / "sub"));
  // "../escape" would land here, one level above the output directory.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape.wav"));
}

TEST_F(SplitRunTest, TitlesWithControlCharactersAreRefusedAndNeverLogged) {
  // Besides the ASCII controls and DEL these hold, in UTF-8, the C1 control U+009B, the direction
  // controls U+202E and U+2066, and the line and paragraph separators U+2028 and U+2029. A check
  // of single bytes below 0x20 would miss those.
  const Lines titles{"esc\x1b[2Jx", "bell\a",         "del\x7f",         "c1\xc2\x9b",
                     "line\nend",   "tab\tx",         "cr\ronly",        "rlo\xE2\x80\xAEvaw.exe",
                     "lri\xE2\x81\xA6x", "ls\xE2\x80\xA8x", "ps\xE2\x80\xA9x"};
  for (std::size_t row = 0; row < titles.size(); ++row) {
    toolkit.SetRow(static_cast<int>(row), "WRITE", "0", "100", titles[row]);
  }
  // The é also takes bytes above 0x7F in UTF-8, so refusing all such bytes would wrongly refuse
  // this title.
  toolkit.SetRow(static_cast<int>(titles.size()), "WRITE", "0", "100", "plain é");
  RunSplit(state.Split(), toolkit, {});
  EXPECT_EQ(Boxes(), Lines(titles.size(), "出力ファイルがオープンできません。"));
  EXPECT_EQ(Outputs(), std::vector<std::string>{"plain é.wav"});
  for (const std::string& line : toolkit.log) {
    EXPECT_EQ(line.find_first_of("\x1b\a\x7f\n\t"), std::string::npos) << line;
  }
  // The box names the row with the title escaped.
  EXPECT_EQ(toolkit.boxes[0].text,
            "出力ファイルがオープンできません。\nrow 1 \"esc\\x1b[2Jx\": the title cannot name a file in the output directory");
  EXPECT_EQ(toolkit.boxes[7].text.substr(toolkit.boxes[7].text.find('\n')), "\nrow 8 \"rlo\\u202evaw.exe\": the title cannot name a file in the output directory");
}

// A name the template makes that cannot name a file is refused by what it made, which the
// title alone would not show; the box is the one a title's refusal shows.
TEST_F(SplitRunTest, ANameTheTemplateMakesThatCannotNameAFileIsNamedInTheRefusal) {
  struct Case {
    std::string pattern;
    std::string artist;
    std::string why;  // after the row's name
  };
  // %t stands for the row's title and %a for the artist tag. The title "first" is a good name by
  // itself, so each refusal comes from what the template adds or leaves out: a slash, nothing at
  // all, a control character, or a name that is a directory.
  const Case cases[] = {
      {"%t by %a", "AC/DC", ": the name template makes \"first by AC/DC\", which cannot name a file in the output directory"},
      {"%a", "", ": the name template makes \"\", which cannot name a file in the output directory"},
      {"%a%t", "bell\a", ": the name template makes \"bell\\x07first\", which cannot name a file in the output directory"},
      {"..", "", ": the name template makes \"..\", which cannot name a file in the output directory"},
  };
  toolkit.SetRow(0, "WRITE", "0", "100", "first");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    // The toolkit is shared by the cases, so the box of the case before must go for the count of
    // one to hold.
    toolkit.boxes.clear();
    SplitOutputs outputs;
    outputs.NameTemplate = c.pattern;
    // An empty artist adds no tag at all, which is how "%a" comes to make an empty name.
    if (!c.artist.empty()) outputs.Tags.push_back({*InfoTagOfName("artist"), c.artist});
    EXPECT_FALSE(RunSplit(state.Split(), toolkit, {}, nullptr, outputs));
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(toolkit.boxes[0].text, "出力ファイルがオープンできません。\nrow 1 \"first\"" + c.why);
    EXPECT_TRUE(Outputs().empty());
  }
}

TEST_F(SplitRunTest, AFullTableWritesItsLastRow) {
  for (int row = 0; row < 100; ++row) {
    // Only the first and the last of the 100 rows are written, so a walk that stopped one row
    // early would lose r99.
    toolkit.SetRow(row, row == 99 || row == 0 ? "WRITE" : "ignore", std::to_string(row * 10),
                   std::to_string(row * 10 + 10), "r" + std::to_string(row));
  }
  RunSplit(state.Split(), toolkit, {});
  EXPECT_EQ(Outputs(), (std::vector<std::string>{"r0.wav", "r99.wav"}));
  const Bytes last = test::ReadFile(dir.File("out/r99.wav"));
  // 990 ms are 43659 frames, so the row starts at byte 174636 and the last 1764 bytes of the
  // source are its samples.
  const auto from = static_cast<std::size_t>(MsToByteOffset(990, 44100, 4));
  const Bytes data = test::CountingData(176400);
  EXPECT_EQ(Bytes(last.begin() + 44, last.end()), Bytes(data.begin() + from, data.end()));
}

TEST_F(SplitRunTest, ASourceCutShortSplitsTheDataItHolds) {
  // A recording stopped by a crash: the header claims far more than the file holds.
  Bytes bytes = test::ReadFile(dir.File("source.wav"));
  // The first size is -1 when read as a signed 32-bit number and the second is a large positive
  // one, so both signs are covered.
  for (const std::uint32_t claimed : {0xFFFFFFFFu, 0x7FFFFFF0u}) {
    // Offset 40 holds the data chunk's size, low byte first, in a header of 44 bytes.
    for (int i = 0; i < 4; ++i) bytes[40 + i] = static_cast<std::uint8_t>(claimed >> (8 * i));
    test::WriteFile(dir.File("source.wav"), bytes);
    // The second pass would otherwise be refused the file of the first. On the first pass there is
    // nothing to remove, which remove() does not treat as an error.
    std::filesystem::remove(dir.File("out/a.wav"));
    // 900 ms is byte 158760, which leaves 17640 bytes; the end at 2000 ms is cut to what the file
    // holds.
    toolkit.SetRow(0, "WRITE", "900", "2000", "a");
    RunSplit(state.Split(), toolkit, {});
    EXPECT_EQ(toolkit.log[13], std::to_string(static_cast<std::int32_t>(claimed)));  // as read
    const Bytes out = test::ReadFile(dir.File("out/a.wav"));
    ASSERT_EQ(out.size(), 44u + 17640u);
    EXPECT_EQ(Bytes(out.begin() + 44, out.end()),
              Bytes(bytes.begin() + 44 + 158760, bytes.end()));
    // The next pass looks at index 13 again, so the log has to start empty.
    toolkit.log.clear();
  }
}

TEST_F(SplitRunTest, ANumberCellThatIsNotANumberEndsTheRunAfterTheRowsBefore) {
  toolkit.SetRow(0, "WRITE", "0", "100", "a");
  toolkit.SetRow(1, "WRITE", "abc", "200", "b");
  toolkit.SetRow(2, "WRITE", "200", "300", "c");
  try {
    RunSplit(state.Split(), toolkit, {});
    FAIL() << "no error";
  } catch (const PlatformError& error) {
    EXPECT_EQ(std::string(error.what()), "'abc' は整数ではありません");
  }
  EXPECT_EQ(Outputs(), std::vector<std::string>{"a.wav"});
  // The Split control comes back even when the run is left by an exception; otherwise the user
  // could not start another.
  EXPECT_TRUE(toolkit.visible.at(Control::Split));
}

TEST_F(SplitRunTest, RefusedSourceWritesNothing) {
  test::WaveRecipe recipe;
  // The chunk has the size of an extensible fmt, but the recipe does not set extensible, and the
  // source is refused for it.
  recipe.fmtSize = 40;
  test::WriteFile(dir.File("source.wav"), test::BuildWave(recipe));
  toolkit.SetRow(0, "WRITE", "0", "100", "a");
  RunSplit(state.Split(), toolkit, {});
  EXPECT_EQ(Boxes(), Lines{"WaveFormAtex is bad"});
  // The refusal comes partway through the header, after 7 of the 15 lines a complete reading logs.
  EXPECT_EQ(toolkit.log.size(), 7u);
  EXPECT_TRUE(Outputs().empty());
  EXPECT_TRUE(toolkit.visible.at(Control::Split));
}

TEST_F(SplitRunTest, MissingSourceShowsTheOutputOpenBox) {
  toolkit.openFileName = dir.File("gone.wav");
  toolkit.SetRow(0, "WRITE", "0", "100", "a");
  RunSplit(state.Split(), toolkit, {});
  EXPECT_EQ(toolkit.boxes, (std::vector<Box>{{"出力ファイルをオープンできません。\n" + dir.File("gone.wav") +
                                                  ": No such file or directory",
                                              "エラー", BoxIcon::None}}));
  EXPECT_EQ(toolkit.log, Lines{"+File Open"});
  EXPECT_TRUE(toolkit.visible.at(Control::Split));
}

// A failing read of the header (EIO at the first byte of a process's own memory) refuses the
// source with the split's open-failure box and the reason.
TEST_F(SplitRunTest, ASourceWhoseHeaderCannotBeReadIsRefused) {
  // On Linux this path can be opened and fails only when read, so it reaches a later step than the
  // missing file above, which fails at the open.
  toolkit.openFileName = "/proc/self/mem";
  toolkit.SetRow(0, "WRITE", "0", "100", "a");
  EXPECT_FALSE(RunSplit(state.Split(), toolkit, {}));
  EXPECT_EQ(toolkit.boxes, (std::vector<Box>{{"出力ファイルをオープンできません。\n/proc/self/mem: Input/output error", "エラー",
                                              BoxIcon::None}}));
  EXPECT_TRUE(Outputs().empty());
}

// The box of a row whose file cannot be made names the row and why, as the other row boxes do.
TEST_F(SplitRunTest, ARowThatCannotBeOpenedNamesItselfAndTheReason) {
  toolkit.SetRow(0, "WRITE", "0", "100", "a");
  toolkit.SetRow(1, "WRITE", "0", "100", "source");
  state.ExtendedMode = true;  // else the existing source is refused before it is opened
  toolkit.shownDirectory = dir.File("missing");
  EXPECT_FALSE(RunSplit(state.Split(), toolkit, {}));
  toolkit.shownDirectory = dir.path().string();
  EXPECT_FALSE(RunSplit(state.Split(), toolkit, {}));
  // The first run gives two boxes, as neither row can be made in a missing directory. The second
  // writes a and refuses only "source", whose file would be the source itself, so its box is at
  // index 2.
  ASSERT_EQ(toolkit.boxes.size(), 3u);
  EXPECT_EQ(toolkit.boxes[0].text, "出力ファイルがオープンできません。\nrow 1 \"a\": " + dir.File("missing/a.wav") +
                                       ": No such file or directory");
  EXPECT_EQ(toolkit.boxes[2].text,
            "出力ファイルがオープンできません。\nrow 2 \"source\": " + dir.File("source.wav") + ": it is the source being read");
}

TEST_F(SplitRunTest, RowsTheWriterPassesOverAreLoggedWithTheirReason) {
  toolkit.SetRow(0, "WRITE", "-500", "100", "early");
  toolkit.SetRow(1, "WRITE", "300", "300", "empty");
  toolkit.SetRow(2, "WRITE", "500", "400", "back");
  toolkit.SetRow(3, "WRITE", "900000", "900100", "past");
  toolkit.SetRow(4, "WRITE", "0", "100", "fine");
  // Skipped rows show no box, yet they count against the result just as refused ones do.
  EXPECT_FALSE(RunSplit(state.Split(), toolkit, {}));
  EXPECT_EQ(Outputs(), std::vector<std::string>{"fine.wav"});
  EXPECT_TRUE(toolkit.boxes.empty());
  // The path the writer logs, then the row and why.
  EXPECT_EQ(Lines(toolkit.log.begin() + 15, toolkit.log.begin() + 23),
            (Lines{dir.File("out/early.wav"), "+Skipped row 1 \"early\": its start is before the source",
                   dir.File("out/empty.wav"), "+Skipped row 2 \"empty\": its start is not before its end",
                   dir.File("out/back.wav"), "+Skipped row 3 \"back\": its start is not before its end",
                   dir.File("out/past.wav"), "+Skipped row 4 \"past\": its start is past the source's end"}));
}

TEST_F(SplitRunTest, EveryWriteRowWrittenIsASuccess) {
  toolkit.SetRow(0, "WRITE", "0", "100", "a");
  // Its start equals its end, which would have a WRITE row skipped and the result false; an
  // ignored row is not looked at that far.
  toolkit.SetRow(1, "ignore", "100", "100", "b");
  EXPECT_TRUE(RunSplit(state.Split(), toolkit, {}));
}

TEST_F(SplitRunTest, AFailedWriteStopsTheRunAndSaysWhere) {
  toolkit.SetRow(0, "WRITE", "0", "100", "a");
  toolkit.SetRow(1, "WRITE", "0", "900", "b");  // larger than the disk takes
  toolkit.SetRow(2, "WRITE", "100", "200", "c");
  {
    // Row a needs 17684 bytes and fits, while b needs 158804 and fails. Row c would fit too, so
    // its absence shows that the run stopped. The block ends the limit before the results are
    // read.
    test::FileSizeLimit limit(50000);
    EXPECT_FALSE(RunSplit(state.Split(), toolkit, {}));
  }
  EXPECT_EQ(Boxes(), Lines{"Cannot write output file"});
  // The part of b that was written is not left behind.
  EXPECT_EQ(Outputs(), std::vector<std::string>{"a.wav"});
  EXPECT_EQ(toolkit.log.back(), "+Stopped at row 2 \"b\": it could not be written, and no later row is");
  EXPECT_EQ(toolkit.status.back(), "1");
}

// A row starting where the source's samples end holds none: it wrote a header alone once.
TEST_F(SplitRunTest, ARowStartingAtTheSourcesEndIsSkippedAndSaid) {
  // 1000 ms is exactly byte 176400, the end of the samples. This gets a reason of its own, apart
  // from a start past the end; a start at 999 ms still has the last millisecond to write.
  toolkit.SetRow(0, "WRITE", "1000", "1500", "after");
  toolkit.SetRow(1, "WRITE", "999", "1500", "last");
  EXPECT_FALSE(RunSplit(state.Split(), toolkit, {}));
  EXPECT_EQ(Outputs(), std::vector<std::string>{"last.wav"});
  EXPECT_NE(std::find(toolkit.log.begin(), toolkit.log.end(), "+Skipped row 1 \"after\": its start is at the source's end"),
            toolkit.log.end());
}

// Rows are named by their number cell, which a list file's own numbers fill.
TEST_F(SplitRunTest, RowsAreNamedByTheNumberTheirNumberCellShows) {
  // The cells are given numbers that differ from the rows' positions, so a message built from the
  // index would say 1 and 2 and fail.
  toolkit.SetCellText(0, 0, "7");
  toolkit.SetCellText(0, 1, "8");
  toolkit.SetRow(0, "WRITE", "500", "400", "back");
  toolkit.SetRow(1, "WRITE", "0", "100", "");
  EXPECT_FALSE(RunSplit(state.Split(), toolkit, {}));
  EXPECT_NE(std::find(toolkit.log.begin(), toolkit.log.end(), "+Skipped row 7 \"back\": its start is not before its end"),
            toolkit.log.end());
  ASSERT_EQ(toolkit.boxes.size(), 1u);
  EXPECT_NE(toolkit.boxes[0].text.find("\nrow 8 \"\": "), std::string::npos) << toolkit.boxes[0].text;
}

// One table and the clash expected of it. The clash text stops before the path, which the test
// adds from the last title, so the second of two clashing rows must be the last in the list.
struct ClashCase {
  const char* name;
  std::vector<std::string> titles;  // one WRITE row of 0 to 100 ms each
  // Passed in rather than asked of the disk, so both kinds of file system are tested on either.
  bool ignoresCase;
  std::string clash;  // "" when the rows name files of their own
};

// Adds a parameter to the plain fixture, which keeps its source, table and output directory.
class SameOutputRowsTest : public SplitRunTest, public testing::WithParamInterface<ClashCase> {};

TEST_P(SameOutputRowsTest, AreFoundBeforeAnythingIsWritten) {
  const ClashCase& clash = GetParam();
  for (std::size_t i = 0; i < clash.titles.size(); ++i) toolkit.SetRow(static_cast<int>(i), "WRITE", "0", "100", clash.titles[i]);
  // It starts at 100 ms and ends at 50, so it writes no file and must not clash, although it
  // repeats the first title. Without that rule even the "distinct" case would report a clash.
  toolkit.SetRow(static_cast<int>(clash.titles.size()), "WRITE", "100", "50", clash.titles.front());  // passed over
  // No run reads the source here, so the header that tells which rows have samples is filled by
  // hand to match it.
  WaveHeader header;
  header.SampleRate = 44100;
  header.BlockAlign = 4;
  header.DataPresent = 176400;
  // The callback gives the name of a row's file without directory or extension; here it is the
  // plain title.
  const std::optional<std::string> found = SameOutputRows(toolkit, header, clash.ignoresCase,
                                                          [&](int row) { return toolkit.CellText(kTitleColumn, row); });
  EXPECT_EQ(found.value_or(""), clash.clash.empty() ? "" : clash.clash + dir.File("out/") + clash.titles.back() + ".wav");
}

// The kana case writes one word in katakana and in hiragana. Those are different characters and
// not two letter cases, so they stay two files even where case is ignored.
INSTANTIATE_TEST_SUITE_P(
    SplitRun, SameOutputRowsTest,
    testing::Values(ClashCase{"distinct", {"a", "b", "c"}, true, ""},
                    ClashCase{"exact", {"a", "b", "a"}, false, "row 1 \"a\" and row 3 \"a\" name one file: "},
                    ClashCase{"caseOnASensitiveSystem", {"Take", "take"}, false, ""},
                    ClashCase{"caseOnAnInsensitiveSystem", {"x", "Take", "tAKE"}, true,
                              "row 2 \"Take\" and row 3 \"tAKE\" name one file: "},
                    ClashCase{"kanaStaysApart", {"テイク", "ていく"}, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplitRunTest, TwoRowsNamingOneFileWriteNothingEvenToOverwrite) {
  // This mode lets a row replace an existing file, but not one of the same run. The clash is found
  // before the first row, so even b, which clashes with nothing, is not written.
  state.ExtendedMode = true;
  toolkit.SetRow(0, "WRITE", "0", "100", "a");
  toolkit.SetRow(1, "WRITE", "100", "200", "b");
  toolkit.SetRow(2, "WRITE", "200", "300", "a");
  EXPECT_FALSE(RunSplit(state.Split(), toolkit, {}));
  EXPECT_TRUE(Outputs().empty());
  ASSERT_EQ(toolkit.boxes.size(), 1u);
  EXPECT_EQ(toolkit.boxes[0].text, "出力ファイルがオープンできません。\nrow 1 \"a\" and row 3 \"a\" name one file: " +
                                       dir.File("out/a.wav"));
}

// One's own link is written through, so a title naming a link to another row's file names
// that file: the second row would replace the first's output.
TEST_F(SplitRunTest, ARowWhoseTitleNamesALinkToAnotherRowsFileClashesWithIt) {
  state.ExtendedMode = true;
  toolkit.SetRow(0, "WRITE", "0", "100", "a");
  toolkit.SetRow(1, "WRITE", "100", "200", "b");
  // The link's target is tried as a relative path, which counts from the link's own directory, and
  // as an absolute one. Neither a.wav exists yet, so the clash has to be found through a link that
  // leads nowhere.
  for (const std::string& named : {std::string("a.wav"), dir.File("out/a.wav")}) {
    SCOPED_TRACE(named);
    std::filesystem::remove_all(dir.File("out"));
    std::filesystem::create_directory(dir.File("out"));
    std::filesystem::create_symlink(named, dir.File("out/b.wav"));
    toolkit.boxes.clear();
    EXPECT_FALSE(RunSplit(state.Split(), toolkit, {}));
    // Only the link itself is there: a.wav was not created through it or beside it.
    EXPECT_EQ(Outputs(), std::vector<std::string>{"b.wav"});
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(toolkit.boxes[0].text, "出力ファイルがオープンできません。\nrow 1 \"a\" and row 2 \"b\" name one file: " +
                                         dir.File("out/b.wav"));
  }
}

TEST(FileNameCase, AnOrdinaryDirectoryTellsCaseApartAndLeavesNothing) {
  test::TempDir dir;
  // This expects the temporary directory to be on a file system that tells case apart.
  EXPECT_FALSE(IgnoresLetterCase(dir.path().string()));
  EXPECT_TRUE(test::EntryNames(dir.path()).empty());
  // The full-width Ａ has a lower case of its own but is kept, since only A to Z are folded.
  EXPECT_EQ(FoldAsciiCase("TaKe-Ａ.WAV"), "take-Ａ.wav");
}

// The start is the sum of what comes before the samples: 12 bytes of RIFF header, 8 and the fmt
// body, and 8 of data header. A body of 16 gives 44 and one of 18 gives 46; a fact chunk of 8 + 4
// bytes moves that to 58.
struct DataStartCase {
  std::uint32_t fmtSize;
  bool fact;
  std::int64_t dataStart;
};

class SplitRunDataStart : public SplitRunTest, public testing::WithParamInterface<DataStartCase> {};

TEST_P(SplitRunDataStart, IsWhereTheSamplesBegin) {
  test::WaveRecipe recipe;
  recipe.fmtSize = GetParam().fmtSize;
  if (GetParam().fact) recipe.chunksBeforeData = {{"fact", {0, 0, 0, 0}}};
  recipe.data = test::CountingData(17640);
  // Replaces the one-second source of the fixture with 100 ms of samples, exactly what the one row
  // covers.
  test::WriteFile(dir.File("source.wav"), test::BuildWave(recipe));
  toolkit.SetRow(0, "WRITE", "0", "100", "a");
  // Raw output has no header, so the file must equal the samples byte for byte, and a start that
  // is off by even one byte would show.
  RunSplit(state.Split(), toolkit, {.RawData = true});
  EXPECT_EQ(state.DataStart, GetParam().dataStart);
  EXPECT_EQ(test::ReadFile(dir.File("out/a.wav")), test::CountingData(17640));
}

INSTANTIATE_TEST_SUITE_P(SplitRun, SplitRunDataStart,
                         testing::Values(DataStartCase{16, false, 44}, DataStartCase{18, false, 46},
                                         DataStartCase{18, true, 58}));

}  // namespace
}  // namespace k7
