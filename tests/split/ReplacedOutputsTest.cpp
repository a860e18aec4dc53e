#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/DeferredCommits.h"
#include "split/SegmentWriter.h"
#include "split/SplitRun.h"
#include "support/FakeProgress.h"
#include "support/FakeToolkit.h"
#include "support/FileSizeLimit.h"
#include "support/SplitCaller.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using Names = std::vector<std::string>;

constexpr std::int64_t kBytesPerSecond = 176400;
const test::Bytes kOld{1, 2, 3};

// A watcher that runs `during` once, when the copy has passed `at` bytes.
class Meddler : public test::FakeProgress {
 public:
  void Advance(std::int64_t bytes) override {
    FakeProgress::Advance(bytes);
    if (during && done > at) std::exchange(during, nullptr)();
  }
  std::int64_t at = 0;
  std::function<void()> during;
};

// Three rows of one second each over three files that stand already, in the extended mode:
// the files replaced are committed together after the walk, however it ends.
class ReplacedOutputsTest : public testing::Test {
 protected:
  ReplacedOutputsTest() {
    std::filesystem::create_directory(dir.path() / "out");
    test::WaveRecipe recipe;
    recipe.data = test::CountingData(3 * kBytesPerSecond);
    test::WriteFile(dir.File("source.wav"), test::BuildWave(recipe));
    toolkit.openFileName = dir.File("source.wav");
    toolkit.shownDirectory = dir.File("out");
    toolkit.SetRow(0, "WRITE", "0", "1000", "a");
    toolkit.SetRow(1, "WRITE", "1000", "2000", "b");
    toolkit.SetRow(2, "WRITE", "2000", "3000", "c");
    for (const char* name : {"a", "b", "c"}) test::WriteFile(Out(name), kOld);
    state.ExtendedMode = true;
  }
  std::string Out(const std::string& name) { return dir.File("out/" + name + ".wav"); }
  bool Replaced(const std::string& name) {
    return test::ReadFile(Out(name)).size() == 44u + kBytesPerSecond;
  }

  test::TempDir dir;
  test::SplitCaller state;
  test::FakeToolkit toolkit;
  Meddler progress;
};

TEST_F(ReplacedOutputsTest, AllAreReplacedWithTheSegmentsBytes) {
  EXPECT_TRUE(RunSplit(state.Split(), toolkit, {}, &progress));
  for (int row = 0; row < 3; ++row) {
    const test::Bytes written = test::ReadFile(Out(std::string(1, static_cast<char>('a' + row))));
    const test::Bytes data = test::CountingData(3 * kBytesPerSecond);
    ASSERT_EQ(written.size(), 44u + kBytesPerSecond);
    EXPECT_TRUE(std::equal(written.begin() + 44, written.end(), data.begin() + row * kBytesPerSecond));
  }
  EXPECT_EQ(test::EntryNames(dir.path() / "out"), (Names{"a.wav", "b.wav", "c.wav"}));
  EXPECT_TRUE(toolkit.boxes.empty());
}

TEST_F(ReplacedOutputsTest, AStopKeepsTheFilesReplacedBeforeAndTheOldFileInHand) {
  progress.stopAfter = 2 * kBytesPerSecond + 1;  // within the third segment
  EXPECT_FALSE(RunSplit(state.Split(), toolkit, {}, &progress));

  EXPECT_TRUE(Replaced("a"));
  EXPECT_TRUE(Replaced("b"));
  EXPECT_EQ(test::ReadFile(Out("c")), kOld);
  EXPECT_EQ(test::EntryNames(dir.path() / "out"), (Names{"a.wav", "b.wav", "c.wav"}));  // no temporary
  EXPECT_EQ(toolkit.log.back(), "+Cancelled while writing " + Out("c"));
}

TEST_F(ReplacedOutputsTest, AFailedWriteStillCommitsTheRowsBefore) {
  toolkit.SetRow(1, "WRITE", "0", "3000", "b");  // larger than the disk takes
  {
    test::FileSizeLimit limit(2 * kBytesPerSecond);
    EXPECT_FALSE(RunSplit(state.Split(), toolkit, {}, &progress));
  }
  EXPECT_TRUE(Replaced("a"));
  EXPECT_EQ(test::ReadFile(Out("b")), kOld);
  EXPECT_EQ(test::ReadFile(Out("c")), kOld);
  EXPECT_EQ(toolkit.log.back(), "+Stopped at row 2 \"b\": it could not be written, and no later row is");
}

TEST_F(ReplacedOutputsTest, AFailedRenameDropsTheLaterFilesAndKeepsTheirOldOnes) {
  // A directory that cannot be replaced takes the first target's place while the last is copied.
  progress.at = 2 * kBytesPerSecond;
  progress.during = [&] {
    std::filesystem::remove(Out("a"));
    std::filesystem::create_directories(Out("a") + "/inside");
  };
  EXPECT_FALSE(RunSplit(state.Split(), toolkit, {}, &progress));

  ASSERT_EQ(toolkit.boxes.size(), 1u);
  EXPECT_EQ(toolkit.boxes[0].text.substr(0, toolkit.boxes[0].text.find('\n')), "Cannot write output file");
  EXPECT_TRUE(std::filesystem::is_directory(Out("a")));
  EXPECT_EQ(test::ReadFile(Out("b")), kOld);
  EXPECT_EQ(test::ReadFile(Out("c")), kOld);
  EXPECT_EQ(test::EntryNames(dir.path() / "out"), (Names{"a.wav", "b.wav", "c.wav"}));
  EXPECT_EQ(toolkit.log.back(), "+Stopped at row 1 \"a\": it could not be written, and no later row is");
}

TEST_F(ReplacedOutputsTest, AFailedRenameWhileMakingRoomStopsTheRun) {
  // More rows than may wait: the rows waiting are committed before the next is written.
  constexpr int kRows = static_cast<int>(DeferredCommits::kMostWaiting) + 2;
  constexpr std::int64_t kRowBytes = kBytesPerSecond / 100;
  for (int row = 0; row < kRows; ++row) {
    const std::string name = row == 0 ? "a" : "r" + std::to_string(row);
    toolkit.SetRow(row, "WRITE", std::to_string(row * 10), std::to_string(row * 10 + 10), name);
    test::WriteFile(Out(name), kOld);
  }
  // The first target turns into a directory while the last row that may wait is copied.
  progress.at = (kRows - 3) * kRowBytes;
  progress.during = [&] {
    std::filesystem::remove(Out("a"));
    std::filesystem::create_directories(Out("a") + "/inside");
  };
  EXPECT_FALSE(RunSplit(state.Split(), toolkit, {}, &progress));

  ASSERT_EQ(toolkit.boxes.size(), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(Out("a")));
  for (int row = 1; row < kRows; ++row) EXPECT_EQ(test::ReadFile(Out("r" + std::to_string(row))), kOld) << row;
  // The rows' files and the fixture's b.wav and c.wav, no temporary.
  EXPECT_EQ(test::EntryNames(dir.path() / "out").size(), static_cast<std::size_t>(kRows) + 2);
  EXPECT_EQ(toolkit.log.back(), "+Stopped at row 1 \"a\": it could not be written, and no later row is");
}

}  // namespace
}  // namespace k7
