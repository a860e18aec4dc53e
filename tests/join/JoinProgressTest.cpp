/*
 * Runs whole joins of two files under a progress object, once as a plain copy and once rewritten
 * as silence. The fixture builds the inputs and puts them on the join list, then clears the log,
 * so that a test sees the lines of the write alone. One test compares a watched write with an
 * unwatched one; the other two stop the write through progress.stopAfter and look at what is left
 * on disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "session/EditorState.h"
#include "join/JoinWriter.h"
#include "session/Joining.h"
#include "support/FakeProgress.h"
#include "support/FakeToolkit.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

constexpr std::size_t kFileBytes = 3 << 20;  // more than one report's worth either way

struct JoinCase {
  const char* name;
  bool allZero;
};

// Two three-MiB files on the join list; the join written plain or rewritten as silence.
class JoinProgressTest : public testing::TestWithParam<JoinCase> {
 protected:
  JoinProgressTest() {
    state.GridWidth = 440;
    for (const char* name : {"one.wav", "two.wav"}) {
      test::WaveRecipe recipe;
      recipe.data = test::CountingData(kFileBytes);
      test::WriteFile(dir.File(name), test::BuildWave(recipe));
      AddJoinFile(state, toolkit, dir.File(name));
    }
    options.OutputPath = dir.File("joined.wav");
    options.AllZero = GetParam().allZero;
    toolkit.log.clear();
  }

  test::TempDir dir;
  EditorState state;
  test::FakeToolkit toolkit;
  test::FakeProgress progress;
  JoinOptions options;
};

TEST_P(JoinProgressTest, EveryByteIsReportedAndTheLogIsThatOfAnUnwatchedJoin) {
  WriteJoinedFile(state, toolkit, options);
  const std::vector<std::string> unwatched = toolkit.log;
  // The first output has to go before the second write: with ExtendedMode left off, a file already
  // at the target is refused.
  std::filesystem::remove(options.OutputPath);
  toolkit.log.clear();
  WriteJoinedFile(state, toolkit, options, &progress);

  EXPECT_EQ(toolkit.log, unwatched);
  EXPECT_EQ(progress.begins, 1);
  EXPECT_EQ(progress.total, static_cast<std::int64_t>(2 * kFileBytes));
  EXPECT_EQ(progress.done, progress.total);
  // 44 header bytes and 2 * 3145728 bytes of data: 6291500 in both cases, as silence keeps the
  // length of the data it replaces.
  EXPECT_EQ(test::ReadFile(options.OutputPath).size(), 44u + 2 * kFileBytes);
}

TEST_P(JoinProgressTest, AStopDropsTheJoinAndLeavesNoTemporary) {
  progress.stopAfter = kFileBytes + 1;  // within the second file
  WriteJoinedFile(state, toolkit, options, &progress);

  EXPECT_EQ(test::EntryNames(dir.path()), (std::vector<std::string>{"one.wav", "two.wav"}));
  EXPECT_LT(progress.done, progress.total);
  EXPECT_EQ(toolkit.log.back(), "+Cancelled while writing " + options.OutputPath);
  // A stop is logged but is no error, so no box comes up.
  EXPECT_TRUE(toolkit.boxes.empty());
}

TEST_P(JoinProgressTest, AStopLeavesAnEarlierFileAtTheTargetAsItWas) {
  // Outside the extended mode the existing target alone would end the join, and the test would
  // pass without a stop.
  state.ExtendedMode = true;
  test::WriteFile(options.OutputPath, {9, 9, 9});
  progress.stopAfter = 1;
  WriteJoinedFile(state, toolkit, options, &progress);
  EXPECT_EQ(test::ReadFile(options.OutputPath), (test::Bytes{9, 9, 9}));
}

INSTANTIATE_TEST_SUITE_P(PlainAndRewritten, JoinProgressTest,
                         testing::Values(JoinCase{"Plain", false}, JoinCase{"Silence", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k7
