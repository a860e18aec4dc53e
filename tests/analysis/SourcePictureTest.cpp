#include "analysis/SourcePicture.h"

#include <gtest/gtest.h>

#include "core/CallQueue.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

constexpr std::int64_t kDataStart = 44;
constexpr std::int64_t kFrames = 100000;
const PcmLayout kStereo16{2, 2, 4};

bool SamePeak(const std::optional<LanePeak>& a, const LanePeak& b) { return a && a->Min == b.Min && a->Max == b.Max; }

// Frames wished for while a load runs wait for it; of several such wishes only the last is
// read. What was read shows frame by frame, the rest from the summary's blocks.
TEST(SourcePicture, TheLastFramesWantedWhileALoadRunsAreLoadedNext) {
  test::TempDir dir;
  test::WaveRecipe recipe;
  recipe.data = test::CountingData(static_cast<std::size_t>(kFrames * kStereo16.BlockAlign));
  const std::string path = dir.File("counting.wav");
  test::WriteFile(path, test::BuildWave(recipe));
  CallQueue window;
  SourcePicture picture(window);
  int landings = 0;
  picture.onLanded = [&] { ++landings; };
  picture.Show(path, kDataStart, kFrames * kStereo16.BlockAlign, kStereo16);
  ASSERT_TRUE(picture.Drawable());
  EXPECT_EQ(picture.FrameCount(), kFrames);

  picture.WantFrames({1000, 1010});
  picture.WantFrames({50000, 50010});
  picture.WantFrames({90000, 90010});
  EXPECT_TRUE(picture.LoadingFrames());
  window.RunUntil([&] { return picture.SummaryEnded() && !picture.LoadingFrames(); });
  EXPECT_EQ(landings, 3);  // the summary, the first load and the last wish

  const SourceSamples source{path, kDataStart, kFrames, kStereo16};
  for (const int lane : {0, 1}) {
    EXPECT_TRUE(SamePeak(picture.PeakOver(lane, {90005, 90006}), ReadFramePeaks(source, 90005, 1)[lane]));
    EXPECT_FALSE(SamePeak(picture.PeakOver(lane, {50005, 50006}), ReadFramePeaks(source, 50005, 1)[lane]));
  }
}

TEST(SourcePicture, AFormatWithoutAPictureReadsNothing) {
  CallQueue window;
  SourcePicture picture(window);
  picture.Show("/nonexistent/source.wav", kDataStart, 1000, std::nullopt);
  EXPECT_FALSE(picture.Drawable());
  EXPECT_TRUE(picture.SummaryEnded());
  picture.WantFrames({0, 10});
  EXPECT_FALSE(picture.LoadingFrames());
  EXPECT_FALSE(picture.PeakOver(0, {0, 10}).has_value());
}

}  // namespace
}  // namespace k7
