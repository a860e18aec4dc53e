/*
 * Runs ScanForSilence on wave files generated into a temporary directory and compares the result
 * with the known recipe. The parameterised test checks sound edges over several sample formats and
 * noise floors. The others check padding and clicks, the status and text for sources that are
 * refused, a file shorter than its header claims, and cancellation. Positions come back in frames
 * and are converted to milliseconds before they are compared with a recipe.
 */
#include "analysis/SilenceScan.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/Timing.h"
#include "support/SoundRecipe.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using test::Noise;
using test::Quiet;
using test::Tone;

constexpr std::int32_t kEdgeToleranceMs = 10;

struct SourceCase {
  const char* name;
  test::SoundRecipe recipe;
  // Written by hand and checked apart from the recipe's own list of sounds, so a mistake in either
  // shows up.
  int segments;  // the tones that must come out, one each, in order
};

class SilenceScanOfSource : public testing::TestWithParam<SourceCase> {};

// Without padding, each row lands on its sound's true edges.
TEST_P(SilenceScanOfSource, RowsMatchTheSoundsWithinTenMilliseconds) {
  const SourceCase& c = GetParam();
  test::TempDir dir;
  const std::string path = dir.File("source.wav");
  test::WriteFile(path, test::RecipeWave(c.recipe));
  SilenceParameters parameters;
  // The default pad would start a segment up to 250 ms before its sound, far outside the tolerance
  // of 10 ms.
  parameters.PadMs = 0;

  const SilenceScanResult result = ScanForSilence(path, parameters);
  ASSERT_EQ(result.Status, SilenceScanStatus::Done);
  const auto sounds = test::RecipeSounds(c.recipe);
  ASSERT_EQ(static_cast<int>(result.Report.Segments.size()), c.segments);
  // Has to stop the test on a mismatch, because the loop below uses one index for both lists.
  ASSERT_EQ(sounds.size(), result.Report.Segments.size());
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    const FrameSpan& segment = result.Report.Segments[i].Segment;
    // Starts round down and ends round up, so the span in milliseconds never cuts off part of the
    // frames.
    EXPECT_LE(std::abs(FrameToMsDown(segment.Start, result.SampleRate) - sounds[i].startMs), kEdgeToleranceMs) << i;
    EXPECT_LE(std::abs(FrameToMsUp(segment.End, result.SampleRate) - sounds[i].endMs), kEdgeToleranceMs) << i;
  }
}

// The braces follow the field order of SoundRecipe, with the rate second, while the parameters put
// the rate last because few cases change it. A floor of -200 dB lies far below the smallest 16-bit
// step, at about -90 dB.
test::SoundRecipe Recipe(std::vector<test::Stretch> stretches, std::uint16_t channels = 2, std::uint16_t bits = 16,
                         double floorDb = -200, std::uint32_t rate = 44100) {
  return {std::move(stretches), rate, channels, bits, floorDb};
}

// The silences between tones last 1600 ms or more, above the default minimum of 1000 ms. Those at
// the ends may be shorter: with Quiet(300) in front, the first sound must still start near 300 ms.
INSTANTIATE_TEST_SUITE_P(
    Sources, SilenceScanOfSource,
    testing::Values(
        SourceCase{"TonesSeparatedBySilences",
                   Recipe({Quiet(700), Tone(2300), Quiet(1600), Tone(1250), Quiet(3100), Tone(4000), Quiet(900)}), 3},
        SourceCase{"NoiseFloorUnderTheThreshold",
                   Recipe({Quiet(500), Tone(2000), Quiet(2000), Tone(1500), Quiet(600)}, 2, 16, -60), 2},
        SourceCase{"QuietTonesAboveTheThreshold",
                   Recipe({Quiet(500), Tone(2000, -40), Quiet(2000), Tone(1500, -30), Quiet(600)}, 2, 16, -60), 2},
        SourceCase{"SoundTouchingBothEnds", Recipe({Tone(1800), Quiet(2000), Tone(1700)}), 2},
        SourceCase{"Mono", Recipe({Quiet(300), Tone(1500), Quiet(1800), Tone(1500), Quiet(300)}, 1), 2},
        SourceCase{"TwentyFourBit",
                   Recipe({Quiet(300), Tone(1500), Quiet(1800), Tone(1500), Quiet(300)}, 2, 24, -60, 48000), 2},
        SourceCase{"EightBit", Recipe({Quiet(300), Tone(1500), Quiet(1800), Tone(1500), Quiet(300)}, 1, 8, -200, 22050),
                   2}),
    [](const testing::TestParamInfo<SourceCase>& info) { return info.param.name; });

// The dip is shorter than the minimum silence, so both tones form one sound from 400 ms to 400 +
// 1000 + 300 + 1000 = 2700 ms. The click must neither become a segment nor split the long silence.
TEST(SilenceScan, ShortDipAndClickChangeNothing) {
  test::TempDir dir;
  const std::string path = dir.File("source.wav");
  // A 300 ms dip inside the first sound; a 5 ms click in the middle of the long silence.
  test::WriteFile(path, test::RecipeWave(Recipe({Quiet(400), Tone(1000), Quiet(300), Tone(1000), Quiet(1800),
                                                  Noise(5, -10), Quiet(1800), Tone(1500), Quiet(400)},
                                                 2, 16, -60)));
  const SilenceScanResult result = ScanForSilence(path, SilenceParameters{});
  ASSERT_EQ(result.Status, SilenceScanStatus::Done);
  ASSERT_EQ(result.Report.Segments.size(), 2u);
  EXPECT_NEAR(FrameToMsDown(result.Report.Segments[0].Sound.Start, 44100), 400, kEdgeToleranceMs);
  EXPECT_NEAR(FrameToMsUp(result.Report.Segments[0].Sound.End, 44100), 2700, kEdgeToleranceMs);
  // Padded by 250 ms on each side, within the silences.
  EXPECT_NEAR(FrameToMsDown(result.Report.Segments[0].Segment.Start, 44100), 150, kEdgeToleranceMs);
  // The last tone starts at 2700 + 1800 + 5 + 1800 = 6305 ms and ends at 7805 ms; the pad of 250
  // ms gives 8055, inside the closing 400 ms of quiet.
  EXPECT_NEAR(FrameToMsUp(result.Report.Segments[1].Segment.End, 44100), 8055, kEdgeToleranceMs);
  // A click is only counted; it does not appear among the dropped sounds.
  EXPECT_TRUE(result.Report.Dropped.empty());
  EXPECT_EQ(result.Report.ClicksIgnored, 1);
}

TEST(SilenceScan, RefusesWhatItCannotRead) {
  test::TempDir dir;
  // The path is never written, so opening it fails before any header is read.
  EXPECT_EQ(ScanForSilence(dir.File("absent.wav"), {}).Status, SilenceScanStatus::CannotOpen);

  test::WaveRecipe floating;
  floating.formatTag = 6;  // A-law: neither integer PCM nor float
  floating.bitsPerSample = 8;
  floating.data.resize(800);
  test::WriteFile(dir.File("float.wav"), test::BuildWave(floating));
  EXPECT_EQ(ScanForSilence(dir.File("float.wav"), {}).Status, SilenceScanStatus::NotIntegerPcm);

  test::WaveRecipe bad;
  bad.fmtSize = 40;  // the header reader refuses a fmt chunk this large
  test::WriteFile(dir.File("bad.wav"), test::BuildWave(bad));
  EXPECT_EQ(ScanForSilence(dir.File("bad.wav"), {}).Status, SilenceScanStatus::HeaderRefused);
  EXPECT_EQ(SilenceScanFailureText(ScanForSilence(dir.File("bad.wav"), {})), "WaveFormAtex is bad");

  // Another RIFF form is refused as every command refuses it.
  test::Bytes avi = test::BuildWave(test::WaveRecipe{});
  // Bytes 8 to 11 of a RIFF file name its form, normally "WAVE". Everything else stays valid, so
  // the form alone causes the refusal.
  std::copy_n("AVI ", 4, avi.begin() + 8);
  test::WriteFile(dir.File("avi.wav"), avi);
  const SilenceScanResult notWave = ScanForSilence(dir.File("avi.wav"), {});
  EXPECT_EQ(notWave.Status, SilenceScanStatus::NotAWave);
  EXPECT_EQ(SilenceScanFailureText(notWave), "not a wave file: " + dir.File("avi.wav"));

  // A read that fails (a process's own memory at offset 0 gives EIO) names the file and why.
  const SilenceScanResult failing = ScanForSilence("/proc/self/mem", {});
  // The file opens without trouble and fails only on reading, which separates this status from
  // CannotOpen.
  EXPECT_EQ(failing.Status, SilenceScanStatus::ReadError);
  EXPECT_EQ(SilenceScanFailureText(failing),
            "Cannot find silence: the wave file cannot be read\n/proc/self/mem: Input/output error");
}

TEST(SilenceScan, ShortFileIsScannedAsFarAsItGoes) {
  test::TempDir dir;
  test::Bytes wave = test::RecipeWave(Recipe({Quiet(500), Tone(1500), Quiet(1600), Tone(1500)}));
  // Stereo 16-bit frames take 4 bytes, so 44100 bytes are 11025 whole frames, or 250 ms at 44100
  // Hz. The header still promises the full length.
  wave.resize(wave.size() - 44100);  // a quarter of a second of the last tone is missing
  test::WriteFile(dir.File("short.wav"), wave);
  SilenceScanProgress progress;
  const SilenceScanResult result = ScanForSilence(dir.File("short.wav"), {}, &progress);
  ASSERT_EQ(result.Status, SilenceScanStatus::Done);
  ASSERT_EQ(result.Report.Segments.size(), 2u);
  // The last tone runs to the cut, so its segment must stop at the final frame present, with no
  // padding past it.
  EXPECT_EQ(result.Report.Segments[1].Segment.End, result.Report.FrameCount);
  EXPECT_EQ(progress.Done.load(), result.Report.FrameCount);
  // The total has to follow the frames really there and not the header, or progress would never
  // reach its end.
  EXPECT_EQ(progress.Total.load(), result.Report.FrameCount);  // what the file holds
}

TEST(SilenceScan, StopsWhenCancelled) {
  test::TempDir dir;
  test::WriteFile(dir.File("source.wav"), test::RecipeWave(Recipe({Tone(3000), Quiet(2000), Tone(3000)})));
  SilenceScanProgress progress;
  // Set before the scan starts, so the result does not depend on timing and no second thread is
  // needed.
  progress.Cancel = true;
  EXPECT_EQ(ScanForSilence(dir.File("source.wav"), {}, &progress).Status, SilenceScanStatus::Cancelled);
}

}  // namespace
}  // namespace k7
