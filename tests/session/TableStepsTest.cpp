// The segment list as the one authority of the table, and its undo steps, driven through the
// handlers with the fake toolkit.

#include "session/TableSteps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "analysis/SilenceDetector.h"
#include "core/PlatformError.h"
#include "segments/SegmentSpans.h"
#include "segments/SegmentTable.h"
#include "session/Marking.h"
#include "session/OpenSource.h"
#include "session/Splitting.h"
#include "session/StartUp.h"
#include "session/TableFills.h"
#include "session/WindowHandlers.h"
#include "split/SegmentWriter.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using Cells = std::vector<std::vector<std::string>>;

// A copy of the whole grid, indexed by row and then column, so that the state before and after a
// run of steps can be compared with one equality.
Cells GridCells(const Toolkit& toolkit) {
  Cells cells(static_cast<std::size_t>(toolkit.RowCount()));
  for (int row = 0; row < toolkit.RowCount(); ++row) {
    for (int col = 0; col < toolkit.ColCount(); ++col) cells[static_cast<std::size_t>(row)].push_back(toolkit.CellText(col, row));
  }
  return cells;
}

// Keyed by file name and not by path, so two directories compare equal when they hold the same
// names with the same bytes. The map also sorts the entries, as the directory iterator promises no
// order.
std::map<std::string, test::Bytes> FilesIn(const std::filesystem::path& directory) {
  std::map<std::string, test::Bytes> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    files[entry.path().filename().string()] = test::ReadFile(entry.path().string());
  }
  return files;
}

class TableStepsTest : public testing::Test, protected test::WindowHandlers {
 protected:
  TableStepsTest() {
    test::WaveRecipe recipe;
    recipe.channels = 1;
    recipe.sampleRate = 8000;
    // At 8000 frames a second and two bytes a frame, 160000 bytes make 80000 frames, the count the
    // detection report further down uses as well.
    recipe.data = test::CountingData(16000 * 10);  // 10 s
    source = dir.File("source.wav");
    test::WriteFile(source, test::BuildWave(recipe));
    // The answer has to be queued before OpenSourceFile runs, since that call takes its path from
    // the toolkit.
    toolkit.openAnswers = {source};
    InitialiseMainWindow(state, table, ModeRequest::Extended);
    EXPECT_TRUE(OpenSourceFile(state, table, player).has_value());
    player.length = 10000;
    // Times here are in milliseconds, while the cue sheet below counts minutes, seconds and
    // frames, so its second track at 00:03:00 starts at 3000 ms.
    const std::string list = "1 WRITE 0 1500 intro\r\n2 WRITE 1500 4000 song\r\n3 ignore 4000 4100 gap\r\n";
    listFile = dir.File("marks.txt");
    test::WriteFile(listFile, test::Bytes(list.begin(), list.end()));
    // Tags of the sheet's and of a track's own, which its rows carry beside their cells.
    const std::string cue = "PERFORMER \"Trio\"\nFILE \"source.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                            "  TRACK 02 AUDIO\n    TITLE \"two\"\n    PERFORMER \"Ann\"\n    REM DATE 2020\n"
                            "    INDEX 01 00:03:00\n";
    cueFile = dir.File("marks.cue");
    test::WriteFile(cueFile, test::Bytes(cue.begin(), cue.end()));
  }

  // Compares each shown cell with the list behind it. ASSERT_EQ leaves only this helper at the
  // first difference; the calling test goes on.
  void ExpectGridShowsTheList() {
    for (int row = 0; row < toolkit.RowCount(); ++row) {
      for (int col = 0; col < toolkit.ColCount(); ++col) {
        ASSERT_EQ(toolkit.CellText(col, row), rows.Cell(col, row)) << col << "," << row;
      }
    }
  }

  test::TempDir dir;
  std::string source;
  std::string listFile;
  std::string cueFile;
};

// Undo goes from the newest step to the oldest, and the log names rows counted from 1 where the
// code counts from 0. The three moves inside one AsTableStep make a single drag step, so one undo
// takes all of them back.
TEST_F(TableStepsTest, EachActionIsOneStepNamedWithItsRows) {
  player.position = 1200;
  AsTableStep(state, history, "mark start", [&] { MarkStart(state, table, model, player); });
  AsTableStep(state, history, "drag", [&] {
    for (const std::int64_t ms : {1300, 1400, 1550}) MoveSegmentEdge(table, 0, SpanEdge::Start, ms);
  });
  player.position = 2000;
  AsTableStep(state, history, "mark end", [&] { MarkEnd(state, table, model, player); });
  AsTableStep(state, history, "load marks", [&] { LoadMarksFile(state, table, model, listFile); });

  const std::vector<std::string> expected = {"undo: load marks, rows 1-3", "undo: mark end, row 1", "undo: drag, row 1",
                                             "undo: mark start, row 1"};
  for (const std::string& line : expected) {
    ASSERT_TRUE(UndoTableStep(state, table, model));
    EXPECT_EQ(toolkit.log.back(), line);
  }
  // All four steps are taken back, so a fifth undo reports false, and the mark row is back at its
  // start with the cells.
  EXPECT_FALSE(UndoTableStep(state, table, model));
  EXPECT_EQ(toolkit.CellText(kStartColumn, 0), "");
  EXPECT_EQ(state.MarkRow, 0);
  // The first redo brings back the mark start at 1200, the second the drag, which ends at its last
  // position, 1550, and not at 1300 or 1400.
  ASSERT_TRUE(RedoTableStep(state, table, model));
  ASSERT_TRUE(RedoTableStep(state, table, model));
  EXPECT_EQ(toolkit.log.back(), "redo: drag, row 1");
  EXPECT_EQ(toolkit.CellText(kStartColumn, 0), "1550");
}

// A load of a file that does not exist and a clear of an empty table both leave the rows as they
// were, so neither may leave an entry that an undo would seem to ignore.
TEST_F(TableStepsTest, AnActionThatChangesNothingIsNoStep) {
  AsTableStep(state, history, "load marks", [&] { LoadMarksFile(state, table, model, dir.File("missing.txt")); });
  AsTableStep(state, history, "clear", [&] { ClearSegmentTable(state, table); });
  EXPECT_FALSE(history.CanUndo());
}

TEST_F(TableStepsTest, AHundredStepsAndMoreAreKept) {
  // Each text differs from the one before, t0 to t149, so no typing is dropped as a change of
  // nothing. TypeCell makes its own step and needs no AsTableStep around it.
  for (int i = 0; i < 150; ++i) TypeCell(state, model, kTitleColumn, 0, "t" + std::to_string(i));
  int undone = 0;
  while (UndoTableStep(state, table, model)) ++undone;
  EXPECT_EQ(undone, 150);
  EXPECT_EQ(toolkit.CellText(kTitleColumn, 0), "");
}

// The tags in an output's LIST/INFO chunk, as "IART=Ann" lines in the chunk's order.
std::vector<std::string> InfoTagsOf(const test::Bytes& file) {
  std::vector<std::string> tags;
  const std::string bytes(file.begin(), file.end());
  const std::size_t info = bytes.find("INFO");
  if (info == std::string::npos) return tags;
  // Walks the entries after the INFO mark: four bytes of name, four of size, then the text. It
  // ends at the data chunk, so the tags have to stand right before it.
  for (std::size_t at = info + 4; at + 8 <= bytes.size() && bytes.compare(at, 4, "data") != 0;) {
    // Sizes are little-endian, and only the low two bytes are read, which is enough for texts
    // below 65536 bytes. The shift binds tighter than the bitwise or.
    const auto size = static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 4]) |
                                               static_cast<unsigned char>(bytes[at + 5]) << 8);
    // Building the string from a C pointer cuts the text at its first zero byte, so the terminator
    // does not end up in the tag.
    tags.push_back(bytes.substr(at, 4) + "=" + std::string(bytes.c_str() + at + 8));
    // Entries start at even offsets: a size of 9 moves on by 8 + 9 + 1 = 18 bytes.
    at += 8 + size + size % 2;
  }
  return tags;
}

TEST_F(TableStepsTest, ASheetsTagsStayWithItsRowsThroughEditsUndoAndTheSplit) {
  // The track's own performer and date stand apart from the sheet's performer, Trio, which the
  // first row carries too though its track has no tags of its own.
  const RowTags second{true, "Ann", "2020", "", "Trio", ""};
  AsTableStep(state, history, "load marks", [&] { LoadMarksFile(state, table, model, cueFile); });
  EXPECT_EQ(table.RowTagsOf(1), second);
  EXPECT_EQ(table.RowTagsOf(0), (RowTags{false, "", "", "", "Trio", ""}));
  TypeCell(state, model, kTitleColumn, 1, "retitled");
  EXPECT_EQ(table.RowTagsOf(1), second);

  // The first undo takes back the typed title, the second the load.
  ASSERT_TRUE(UndoTableStep(state, table, model));
  ASSERT_TRUE(UndoTableStep(state, table, model));  // the load, tags and all, in one step
  EXPECT_TRUE(table.RowTagsOf(1).empty());
  ASSERT_TRUE(RedoTableStep(state, table, model));
  EXPECT_EQ(table.RowTagsOf(1), second);
  // The typed title has to be redone as well, because the split below names its file after it.
  ASSERT_TRUE(RedoTableStep(state, table, model));

  std::filesystem::create_directory(dir.path() / "out");
  toolkit.shownDirectory = dir.File("out");
  EXPECT_TRUE(RunSplit(state, table, {}, nullptr, SplitOutputs{.Tags = {}, .TitleTags = true, .NameTemplate = {}, .Id3 = false, .Software = {}}));
  // The track's own performer wins over the sheet's, and the typed title replaces the sheet's
  // "two". The first row has no performer of its own and so falls back to Trio.
  EXPECT_EQ(InfoTagsOf(test::ReadFile(dir.File("out/retitled.wav"))),
            (std::vector<std::string>{"IART=Ann", "ICRD=2020", "INAM=retitled", "ITRK=2"}));
  EXPECT_EQ(InfoTagsOf(test::ReadFile(dir.File("out/0.wav"))), (std::vector<std::string>{"IART=Trio", "INAM=0", "ITRK=1"}));

  // A list file's rows hold no tags: a load of one takes the sheet's away.
  AsTableStep(state, history, "load marks", [&] { LoadMarksFile(state, table, model, listFile); });
  EXPECT_TRUE(table.RowTagsOf(1).empty());
  AsTableStep(state, history, "clear", [&] { ClearSegmentTable(state, table); });
  // Takes back the clear and then the list load, which returns the table to the cue sheet's rows
  // and tags.
  ASSERT_TRUE(UndoTableStep(state, table, model));
  ASSERT_TRUE(UndoTableStep(state, table, model));
  EXPECT_EQ(table.RowTagsOf(1), second);
}

TEST_F(TableStepsTest, RandomActionsUndoneAndRedoneSplitTheSameFiles) {
  // The fixed seed repeats the same actions on each run with one standard library; the
  // distribution may give other numbers with another library.
  std::mt19937 random(29);
  const auto pick = [&](int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); };
  // Case 2 below draws an index with pick(9), so that bound has to follow the length of this list.
  const std::vector<std::string> typed = {"", "100", "$1F", "abc", "WRITE", "ignore", "2500", " 7000", "-5"};
  const Cells start = GridCells(toolkit);
  for (int action = 0; action < 300; ++action) {
    try {
      switch (pick(8)) {
        case 0:
          player.position = pick(10000);
          AsTableStep(state, history, "mark start", [&] { MarkStart(state, table, model, player); });
          break;
        case 1:
          player.position = pick(10000);
          AsTableStep(state, history, "mark end", [&] { MarkEnd(state, table, model, player); });
          break;
        case 2: TypeCell(state, model, 1 + pick(4), pick(12), typed[static_cast<std::size_t>(pick(9))]); break;
        case 3: {
          // Row and edge are drawn once, outside the lambda, so the five moves drag the same edge
          // and form one step.
          const int row = pick(6);
          const SpanEdge edge = pick(2) == 0 ? SpanEdge::Start : SpanEdge::End;
          AsTableStep(state, history, "drag", [&] {
            for (int move = 0; move < 5; ++move) MoveSegmentEdge(table, row, edge, pick(10000));
          });
          break;
        }
        case 4: AsTableStep(state, history, "load marks", [&] { LoadMarksFile(state, table, model, pick(2) ? listFile : cueFile); }); break;
        case 5: AsTableStep(state, history, "clear", [&] { ClearSegmentTable(state, table); }); break;
        case 6: {
          SilenceReport report;
          report.FrameCount = 80000;
          report.ThresholdDb = -48;
          for (int i = 0, count = 1 + pick(5); i < count; ++i) {
            // Proposals cannot overlap: one begins at most 3999 frames into its block of 16000 and
            // ends by 11999. The fifth ends by 64000 + 11999 = 75999, inside the 80000 frames.
            const std::int64_t begin = i * 16000 + pick(4000);
            report.Segments.push_back({{begin, begin + 8000}, {begin, begin + 8000}});
          }
          AsTableStep(state, history, "detection", [&] { FillProposedRows(state, table, model, {}, report, 8000); });
          break;
        }
        default:
          if (pick(2) == 0) {
            // The result is ignored, as there may be nothing to undo or redo at this point.
            UndoTableStep(state, table, model);
          } else {
            RedoTableStep(state, table, model);
          }
      }
    } catch (const PlatformError&) {
      // A cell typed as no number ends a mark as it ends the window's handler.
    }
    // Checked after each action, also after one that threw, so a handler that stops halfway must
    // still leave grid and list alike.
    ExpectGridShowsTheList();
  }
  const Cells end = GridCells(toolkit);
  const std::int32_t endMarkRow = state.MarkRow;

  std::filesystem::create_directory(dir.path() / "direct");
  toolkit.shownDirectory = dir.File("direct");
  // Random cells may make the split throw. What it wrote up to then still counts, since the second
  // split meets the same table and should stop at the same place.
  try { RunSplit(state, table, {}); } catch (const PlatformError&) {}

  while (UndoTableStep(state, table, model)) ExpectGridShowsTheList();
  EXPECT_EQ(GridCells(toolkit), start);
  while (RedoTableStep(state, table, model)) ExpectGridShowsTheList();
  // Redoing runs on to the newest step, so this equality relies on the 300 actions ending with
  // nothing left to redo. A changed seed or mix of actions has to keep that.
  EXPECT_EQ(GridCells(toolkit), end);
  EXPECT_EQ(state.MarkRow, endMarkRow);

  std::filesystem::create_directory(dir.path() / "roundTrip");
  toolkit.shownDirectory = dir.File("roundTrip");
  try { RunSplit(state, table, {}); } catch (const PlatformError&) {}
  // Two empty directories would compare equal, so the first split must have written something for
  // the next line to prove anything.
  EXPECT_FALSE(FilesIn(dir.path() / "direct").empty());
  EXPECT_EQ(FilesIn(dir.path() / "roundTrip"), FilesIn(dir.path() / "direct"));
}

}  // namespace
}  // namespace k7
