/*
 * Splits a 40-second source under a fake progress watcher, with and without byte swapping, and
 * checks what the watcher is told and what a stop leaves on disk. The fixture gives two toolkits
 * the same table, so a watched run can be compared with an unwatched one. A stop comes either from
 * a byte count set before the run or from a box shown during it, and the results are read from the
 * toolkit's log and boxes and from the output directory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "split/SegmentWriter.h"
#include "split/SplitRun.h"
#include "support/FakeProgress.h"
#include "support/FakeToolkit.h"
#include "support/SplitCaller.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using Names = std::vector<std::string>;

constexpr std::int64_t kBytesPerSecond = 176400;

// A 40-second source, long enough that a segment's copy is reported more than once.
class SplitProgressTest : public testing::TestWithParam<bool> {
 protected:
  SplitProgressTest() {
    std::filesystem::create_directory(dir.path() / "out");
    test::WaveRecipe recipe;
    recipe.data = test::CountingData(40 * kBytesPerSecond);
    test::WriteFile(dir.File("source.wav"), test::BuildWave(recipe));
    for (test::FakeToolkit* t : {&toolkit, &plain}) {
      t->openFileName = dir.File("source.wav");
      t->shownDirectory = dir.File("out");
      t->SetRow(0, "WRITE", "0", "15000", "a");
      t->SetRow(1, "ignore", "0", "1000", "skipped");
      t->SetRow(2, "WRITE", "15000", "30000", "b");
      t->SetRow(3, "WRITE", "30000", "45000", "c");  // ends beyond the data: cut at its end
    }
    options.SwapBytes = GetParam();
  }
  Names Outputs() { return test::EntryNames(dir.path() / "out"); }
  void RemoveOutputs() {
    for (const std::string& name : Outputs()) std::filesystem::remove(dir.path() / "out" / name);
  }

  test::TempDir dir;
  test::SplitCaller state;
  test::FakeToolkit toolkit;
  test::FakeToolkit plain;  // the same table, for a run without a watcher
  test::FakeProgress progress;
  SplitOptions options;
};

TEST_P(SplitProgressTest, EveryByteIsReportedAndTheLogIsThatOfAnUnwatchedRun) {
  RunSplit(state.Split(), plain, options);
  // The first run's files must go, or the second would be refused each of them as existing and the
  // logs would differ.
  RemoveOutputs();
  RunSplit(state.Split(), toolkit, options, &progress);

  EXPECT_EQ(toolkit.log, plain.log);
  EXPECT_EQ(toolkit.status, plain.status);
  EXPECT_EQ(progress.begins, 1);
  // The rows give 15, 15 and 10 seconds: the ignored row adds nothing, and the last counts only up
  // to the data's end.
  EXPECT_EQ(progress.total, 40 * kBytesPerSecond);
  EXPECT_EQ(progress.done, progress.total);
  EXPECT_GT(progress.reports, 3);
  EXPECT_EQ(Outputs(), (Names{"a.wav", "b.wav", "c.wav"}));
}

TEST_P(SplitProgressTest, AStopDuringAFileDropsItAndKeepsTheFilesBefore) {
  progress.stopAfter = 15 * kBytesPerSecond + 1;  // within the second segment
  RunSplit(state.Split(), toolkit, options, &progress);

  EXPECT_EQ(Outputs(), Names{"a.wav"});  // no temporary left beside it
  EXPECT_EQ(test::ReadFile(dir.File("out/a.wav")).size(), 44u + 15 * kBytesPerSecond);
  EXPECT_EQ(toolkit.log.back(), "+Cancelled while writing " + dir.File("out/b.wav"));
  // 15 seconds are 15 * 176400 = 2646000 bytes. The line appears once because b, of the same
  // length, never got as far as its check.
  EXPECT_EQ(std::count(toolkit.log.begin(), toolkit.log.end(), "+check c0=2646000 = 2646000"), 1);
  EXPECT_TRUE(toolkit.boxes.empty());
  EXPECT_TRUE(toolkit.visible.at(Control::Split));
}

TEST_P(SplitProgressTest, AStopWhileABoxIsShownEndsTheRunBeforeTheNextRow) {
  // The box of an existing file is where the user may press cancel without a file in hand.
  class StopAtBox : public test::FakeToolkit {
   public:
    void ShowMessage(std::string_view text, std::string_view title, BoxIcon icon) override {
      FakeToolkit::ShowMessage(text, title, icon);
      watcher->stop = true;
    }
    test::FakeProgress* watcher = nullptr;
  } stopping;
  // ShowMessage() writes through this pointer, so it must be set before the run.
  stopping.watcher = &progress;
  stopping.openFileName = toolkit.openFileName;
  stopping.shownDirectory = toolkit.shownDirectory;
  stopping.SetRow(0, "WRITE", "0", "1000", "a");
  stopping.SetRow(1, "WRITE", "1000", "2000", "b");
  stopping.SetRow(2, "WRITE", "2000", "3000", "c");
  // This file makes row 2 show the box; its 3 bytes must still be there after the run.
  test::WriteFile(dir.File("out/b.wav"), {1, 2, 3});
  RunSplit(state.Split(), stopping, options, &progress);

  EXPECT_EQ(Outputs(), (Names{"a.wav", "b.wav"}));
  EXPECT_EQ(test::ReadFile(dir.File("out/b.wav")).size(), 3u);
  EXPECT_EQ(stopping.boxes.size(), 1u);
  EXPECT_EQ(stopping.log.back(), "+Cancelled before row 3");
}

INSTANTIATE_TEST_SUITE_P(UnchangedAndSwapped, SplitProgressTest, testing::Bool());

}  // namespace
}  // namespace k7
