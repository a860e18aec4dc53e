/*
 * Tests opening a wave source through the file dialog and what follows from it: the header read,
 * the log lines, the player, the enabled controls and the cleared segment table. The fixture
 * writes a real wave file to a temporary directory and gives OpenSourceFile a toolkit with
 * prepared dialog answers and a player that records its calls, so a test checks what was left on
 * those two and on the EditorState. Failed opens are checked mainly by what must stay untouched.
 * The last test calls ClearSegmentTable directly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "analysis/PcmLayout.h"
#include "analysis/SilenceScan.h"
#include "analysis/SummaryJob.h"
#include "session/EditorState.h"
#include "session/OpenSource.h"
#include "core/PlatformError.h"
#include "session/Splitting.h"
#include "split/SegmentWriter.h"
#include "support/FakePlayer.h"
#include "support/FakeToolkit.h"
#include "support/FifoWait.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using test::Box;
using Lines = std::vector<std::string>;

// Controls that a successful open must switch on. AddJoinFile and WriteJoined are left out because
// both are expected to be off afterwards.
const std::vector<Control> kEnabledBySource = {
    Control::MarkStart, Control::MarkEnd,       Control::OpenListFile, Control::Split,    Control::SaveListFile,
    Control::Back60,    Control::Back10,        Control::Back2,        Control::Forward2, Control::Forward10,
    Control::Forward60, Control::Stop,          Control::Play,         Control::Pause,    Control::ToStart,
    Control::ToEnd,     Control::WithoutHeader, Control::SwapBytes};

class OpenSourceFileTest : public testing::Test {
 protected:
  // Row 0 gets a mark and MarkRow moves to 1, so a test can tell a cleared table (empty cells,
  // MarkRow 0) from one left alone.
  OpenSourceFileTest() {
    test::WaveRecipe recipe;
    // The 4000 bytes come back as Header.DataSize and as the last log line of a full header.
    recipe.data = test::CountingData(4000);
    canonical = dir.File("source.wav");
    test::WriteFile(canonical, test::BuildWave(recipe));
    toolkit.SetCellText(2, 0, "100");  // a mark made before
    toolkit.SetCellText(3, 0, "200");
    state.MarkRow = 1;
  }

  test::TempDir dir;
  std::string canonical;
  EditorState state;
  test::FakeToolkit toolkit;
  test::FakePlayer player;
};

TEST_F(OpenSourceFileTest, CanonicalFileLogsFourteenLinesAndEnablesTheSplitSide) {
  toolkit.openAnswers = {canonical};
  const std::optional<OpenedSource> opened = OpenSourceFile(state, toolkit, player);

  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(opened->Path, canonical);
  // 12 bytes of RIFF and WAVE, 24 of fmt chunk with its 16-byte body, and 8 of data chunk header
  // put the first sample at 44.
  EXPECT_EQ(opened->DataStart, 44);
  // The player plays the samples where this reading of the header found them.
  EXPECT_EQ(player.openedDataStart, 44);
  EXPECT_EQ(toolkit.log.size(), 14u);
  EXPECT_EQ(toolkit.log.front(), "+File Open");
  EXPECT_EQ(toolkit.log.back(), "4000");
  EXPECT_TRUE(toolkit.boxes.empty());
  EXPECT_EQ(player.calls, (Lines{"Open " + canonical, "Notify on"}));
  EXPECT_TRUE(player.open);
  EXPECT_TRUE(state.SourceLoaded);
  EXPECT_EQ(state.Header.DataSize, 4000u);
  for (const Control control : kEnabledBySource) {
    EXPECT_TRUE(toolkit.enabled[control]) << control;
  }
  // Reading through [] also gives false for a control that was never set, so this shows only that
  // the open did not leave it on.
  EXPECT_FALSE(toolkit.enabled[Control::AddJoinFile]);
  EXPECT_FALSE(toolkit.enabled[Control::WriteJoined]);  // cleared with the table
  EXPECT_EQ(toolkit.CellText(2, 0), "");
  // Cells are addressed by column, then row. Column 0 is the row number, which the clear writes
  // again, so row 99 reads 100.
  EXPECT_EQ(toolkit.CellText(0, 99), "100");
  EXPECT_EQ(state.MarkRow, 0);
}

TEST_F(OpenSourceFileTest, CancelledDialogOnlyLogsAndKeepsTheTable) {
  // An empty name is how the dialog reports that it was cancelled.
  toolkit.openAnswers = {""};
  EXPECT_FALSE(OpenSourceFile(state, toolkit, player).has_value());
  EXPECT_EQ(toolkit.log, Lines{"+File Open"});
  EXPECT_EQ(toolkit.CellText(2, 0), "100");
  EXPECT_EQ(toolkit.CellText(3, 0), "200");
  EXPECT_EQ(state.MarkRow, 1);
  EXPECT_TRUE(player.calls.empty());
  EXPECT_FALSE(state.SourceLoaded);
  // A count of 0 is stricter than a false value: the control was neither enabled nor disabled.
  EXPECT_EQ(toolkit.enabled.count(Control::MarkStart), 0u);
}

// The box names the file and the system's reason on a second line.
TEST_F(OpenSourceFileTest, MissingFileShowsTheOpenBox) {
  toolkit.openAnswers = {dir.File("absent.wav")};
  OpenSourceFile(state, toolkit, player);
  EXPECT_EQ(toolkit.log, Lines{"+File Open"});
  EXPECT_EQ(toolkit.boxes, (std::vector<Box>{{"Cannot Open wave file\n" + dir.File("absent.wav") +
                                                  ": No such file or directory",
                                              "ErrorMessage", BoxIcon::None}}));
  EXPECT_TRUE(player.calls.empty());
  EXPECT_FALSE(state.SourceLoaded);
}

// A source is read more than once (its header, the player, the picture): only a regular file
// reads the same each time. A FIFO with no writer must not hold the window in its open.
TEST_F(OpenSourceFileTest, WhatIsNotARegularFileShowsTheOpenBoxAtOnce) {
  const std::string directory = dir.File("folder.wav");
  std::filesystem::create_directory(directory);
  const std::string fifo = dir.File("live.wav");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The device opens without blocking, unlike the FIFO, so it shows that the refusal rests on the
  // kind of file and not on a failed open.
  const std::pair<std::string, std::string> refusals[] = {
      {directory, "Is a directory"}, {fifo, "not a regular file"}, {"/dev/null", "not a regular file"}};
  for (const auto& [path, reason] : refusals) {
    SCOPED_TRACE(path);
    // Log and boxes are emptied so that each round sees its own output. The player and the state
    // are not reset, since no refusal may touch them.
    toolkit.log.clear();
    toolkit.boxes.clear();
    toolkit.openAnswers = {path};
    EXPECT_TRUE(test::EndsWithoutAWriter(fifo, [&] { OpenSourceFile(state, toolkit, player); }));
    EXPECT_EQ(toolkit.log, Lines{"+File Open"});
    EXPECT_EQ(toolkit.boxes,
              (std::vector<Box>{{"Cannot Open wave file\n" + path + ": " + reason, "ErrorMessage", BoxIcon::None}}));
    EXPECT_TRUE(player.calls.empty());
    EXPECT_FALSE(state.SourceLoaded);
  }
}

// The picture, silence detection and the split read the open source again by its name. Should
// the file have been replaced by a FIFO meanwhile, none may wait for a writer: the window waits
// for each of them when it closes or starts the next.
TEST_F(OpenSourceFileTest, EachLaterReadOfASourceReplacedByAFifoEndsAtOnce) {
  toolkit.openAnswers = {canonical};
  const std::optional<OpenedSource> opened = OpenSourceFile(state, toolkit, player);
  ASSERT_TRUE(opened.has_value());
  // The name must be free first, because mkfifo fails on one that exists.
  std::filesystem::remove(canonical);
  ASSERT_EQ(mkfifo(canonical.c_str(), 0600), 0);
  // Start and layout come from the header read while the file was still a regular one; only the
  // name now leads to the FIFO.
  const SourceSamples samples{canonical, opened->DataStart, 1000, *PcmLayoutOf(state.Header)};
  toolkit.openFileName = canonical;
  // The lambdas capture by reference and run in the loop below, when the FIFO is already in place.
  // The frames and silence readers must also report that they got nothing; the summary and the
  // split need only end.
  const std::pair<const char*, std::function<void()>> readers[] = {
      {"summary", [&] { WaveSummary summary(samples.Layout, samples.FrameCount); SummariseSource(samples, summary); }},
      {"frames", [&] { EXPECT_TRUE(ReadFramePeaks(samples, 0, 100).empty()); }},
      {"silence", [&] { EXPECT_EQ(ScanForSilence(canonical, {}).Status, SilenceScanStatus::CannotOpen); }},
      {"split", [&] { RunSplit(state, toolkit, {}); }},
  };
  for (const auto& [reader, read] : readers) EXPECT_TRUE(test::EndsWithoutAWriter(canonical, read)) << reader;
}

TEST_F(OpenSourceFileTest, RefusedHeaderChangesNoControl) {
  test::WaveRecipe recipe;
  // A fmt size of 40 is refused as soon as it is read, so the log stops at that number with 7
  // lines instead of 14.
  recipe.fmtSize = 40;
  const std::string refused = dir.File("fmt40.wav");
  test::WriteFile(refused, test::BuildWave(recipe));
  toolkit.openAnswers = {refused};
  OpenSourceFile(state, toolkit, player);
  EXPECT_EQ(toolkit.log.size(), 7u);  // "+File Open" and the six lines up to the fmt size
  EXPECT_EQ(toolkit.log.back(), "40");
  EXPECT_EQ(toolkit.boxes.size(), 1u);
  EXPECT_TRUE(player.calls.empty());
  EXPECT_EQ(toolkit.enabled.count(Control::MarkStart), 0u);
  EXPECT_EQ(toolkit.OpenDialogFileName(), refused);  // the SourcePath names the refused file
}

// The player is opened after the header has been logged, so all 14 lines stand when its error
// leaves the handler. SourceLoaded and the controls must still be as before, or the window would
// offer work on a source the player does not hold.
TEST_F(OpenSourceFileTest, PlayerRefusalEndsTheHandlerWithItsErrorAfterTheHeader) {
  player.openError = "not a sound file";
  toolkit.openAnswers = {canonical};
  EXPECT_THROW(OpenSourceFile(state, toolkit, player), PlatformError);
  EXPECT_EQ(toolkit.log.size(), 14u);
  EXPECT_FALSE(player.open);
  EXPECT_FALSE(state.SourceLoaded);
  EXPECT_EQ(toolkit.enabled.count(Control::MarkStart), 0u);
}

TEST_F(OpenSourceFileTest, SecondSourceReplacesTheFirstInThePlayer) {
  const std::string second = dir.File("second.wav");
  // The default recipe has no data, so a DataSize of 0 at the end can only come from the second
  // header; the first gave 4000.
  test::WriteFile(second, test::BuildWave(test::WaveRecipe{}));
  toolkit.openAnswers = {canonical, second};
  OpenSourceFile(state, toolkit, player);
  // A mark made between the two opens, which the second open must clear.
  toolkit.SetCellText(3, 4, "999");
  OpenSourceFile(state, toolkit, player);
  EXPECT_EQ(player.fileName, second);
  EXPECT_EQ(toolkit.CellText(3, 4), "");
  EXPECT_EQ(state.Header.DataSize, 0u);
}

TEST(ClearSegmentTable, RestoresStartUpContentAndKeepsColumnWidths) {
  EditorState state;
  test::FakeToolkit toolkit;
  state.MarkRow = 5;
  state.Joins.Count = 3;
  toolkit.SetColWidth(1, 252);
  // Column 0 is overwritten too, so the clear has to write the numbers again and not merely spare
  // them.
  for (int row = 0; row < 100; ++row) {
    for (int col = 0; col < 5; ++col) toolkit.SetCellText(col, row, "x");
  }
  ClearSegmentTable(state, toolkit);
  for (int row = 0; row < 100; ++row) {
    EXPECT_EQ(toolkit.CellText(0, row), std::to_string(row + 1));
    for (int col = 1; col < 5; ++col) EXPECT_EQ(toolkit.CellText(col, row), "");
  }
  EXPECT_EQ(state.MarkRow, 0);
  EXPECT_EQ(state.Joins.Count, 0);
  EXPECT_FALSE(toolkit.enabled[Control::WriteJoined]);
  // The width was set before the clear: content is reset, layout is not.
  EXPECT_EQ(toolkit.ColWidth(1), 252);
  EXPECT_TRUE(toolkit.log.empty());
}

}  // namespace
}  // namespace k7
