/*
 * Checks the wave summary's block peaks, and the single-frame peaks read straight from a file,
 * against a slow reference worked out from the same bytes. For each format case the fixture
 * generates seeded bytes, keeps them in memory and writes them out as a wave file. The code under
 * test reads the file, while the reference reads the bytes, so an error in decoding or block
 * arithmetic shows as a difference. The remaining tests cover the choice of block size, a scan
 * cancelled by its successor, and a source that cannot be opened.
 */
#include "analysis/WaveSummary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <random>

#include "analysis/SummaryJob.h"
#include "core/BackgroundJob.h"
#include "core/CallQueue.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using test::Bytes;

// Must equal the length of the header BuildWave puts before the samples; with another offset the
// file's peaks would be compared with shifted bytes.
constexpr std::int64_t kDataStart = 44;

struct SummaryCase {
  const char* name;
  int channels;
  int bitsPerSample;
  std::int64_t frames;
  std::int64_t missingFrames;  // the file ends this many frames before its header says
};

// A random walk with loud bursts, so block peaks differ from block to block.
Bytes SampleBytes(const SummaryCase& c) {
  // The seed comes from the case itself, so a failing case gets the same seed on the next run.
  std::mt19937 random(static_cast<unsigned>(c.frames + c.channels * 13 + c.bitsPerSample));
  Bytes bytes(static_cast<std::size_t>(c.frames * c.channels * c.bitsPerSample / 8));
  // Usually the byte stays below 16, which keeps a 16-bit sample's high byte small; about one draw
  // in seven may take any value and makes the bursts.
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random() % (random() % 7 == 0 ? 256 : 16));
  return bytes;
}

std::string WriteSource(const test::TempDir& dir, const SummaryCase& c, const Bytes& samples) {
  test::WaveRecipe recipe;
  recipe.channels = static_cast<std::uint16_t>(c.channels);
  recipe.bitsPerSample = static_cast<std::uint16_t>(c.bitsPerSample);
  recipe.data = samples;
  Bytes file = test::BuildWave(recipe);
  // Cuts the tail after the header is built, so the header still promises all frames. For 70001
  // missing frames of 16-bit stereo, 280004 bytes go.
  file.resize(file.size() - static_cast<std::size_t>(c.missingFrames * c.channels * c.bitsPerSample / 8));
  const std::string path = dir.File(std::string(c.name) + ".wav");
  test::WriteFile(path, file);
  return path;
}

// Sample by sample, in plain arithmetic: the value on the 16-bit scale the summary keeps,
// rounded down for a low and up for a high.
double SampleValue(const Bytes& bytes, const SummaryCase& c, std::int64_t frame, int channel) {
  const int width = c.bitsPerSample / 8;
  const std::uint8_t* p = bytes.data() + (frame * c.channels + channel) * width;
  std::int64_t value = 0;
  // Samples are little-endian, so the bytes are gathered from the highest address down.
  for (int b = width - 1; b >= 0; --b) value = value * 256 + p[b];
  // 8-bit samples are unsigned with silence at 128: byte 0 becomes -32768 and byte 255 becomes
  // 32512.
  if (width == 1) return static_cast<double>(value - 128) * 256;
  // Wider samples are two's complement: 16-bit 65535 becomes -1. The division then scales to 16
  // bits but keeps the fraction, so 24-bit 384 gives 1.5.
  if (value >= std::int64_t{1} << (8 * width - 1)) value -= std::int64_t{1} << (8 * width);
  return static_cast<double>(value) / static_cast<double>(std::int64_t{1} << (8 * width - 16));
}

// Takes the frames from first up to, not including, last. The range must hold at least one frame,
// or the starting values would be converted to a type they do not fit.
LanePeak BruteForce(const Bytes& bytes, const SummaryCase& c, int lane, std::int64_t first, std::int64_t last) {
  double low = 1e9;
  double high = -1e9;
  for (std::int64_t f = first; f < last; ++f) {
    low = std::min(low, SampleValue(bytes, c, f, lane));
    high = std::max(high, SampleValue(bytes, c, f, lane));
  }
  // 1.5 alone gives a Min of 1 and a Max of 2. The cap is for wide samples near full scale: 24-bit
  // 8388607 is just under 32768 and would round up out of the 16-bit range.
  return {static_cast<std::int16_t>(std::floor(low)), static_cast<std::int16_t>(std::min(32767.0, std::ceil(high)))};
}

// A generated source of the case's format, and its samples to check against.
class WaveSummaryTest : public ::testing::TestWithParam<SummaryCase> {
 protected:
  // Members are initialised in the order declared, and path needs c, dir and samples, so they must
  // stay above it.
  const SummaryCase& c = GetParam();
  test::TempDir dir;
  const Bytes samples = SampleBytes(c);
  const std::string path = WriteSource(dir, c, samples);
  const PcmLayout layout{c.channels, c.bitsPerSample / 8, c.channels * c.bitsPerSample / 8};
};

TEST_P(WaveSummaryTest, EveryRangeMatchesTheSamples) {
  auto summary = std::make_shared<WaveSummary>(layout, c.frames);
  EXPECT_EQ(SummariseSource({path, kDataStart, c.frames, layout}, *summary),
            c.missingFrames > 0 ? ScanResult::EndOfFile : ScanResult::Done);
  const std::int64_t present = c.frames - c.missingFrames;
  EXPECT_TRUE(summary->Finished());
  EXPECT_EQ(summary->Lanes(), std::min(c.channels, 2));
  // A partly filled last block counts as whole, capped at the promised length. With blocks of 256,
  // 129999 present frames make 508 blocks, or 130048 frames ready.
  EXPECT_EQ(summary->FramesReady(), std::min(c.frames, (present + summary->FineFrames() - 1) / summary->FineFrames() *
                                                           summary->FineFrames()));

  std::mt19937 random(7);
  const std::int64_t fine = summary->FineFrames();
  for (int trial = 0; trial < 300; ++trial) {
    // Block-aligned ranges, from one fine block to several coarse ones, and the whole file.
    const std::int64_t blocks = (c.frames + fine - 1) / fine;
    const std::int64_t firstBlock = trial == 0 ? 0 : static_cast<std::int64_t>(random() % blocks);
    // Every third trial may span up to the whole file; the others take one to four blocks. A span
    // running past the end is cut by the min below.
    const std::int64_t span = trial == 0 ? blocks : 1 + static_cast<std::int64_t>(random() % (trial % 3 == 0 ? blocks : 4));
    const std::int64_t first = firstBlock * fine;
    const std::int64_t last = std::min(c.frames, (firstBlock + span) * fine);
    for (int lane = 0; lane < summary->Lanes(); ++lane) {
      const std::optional<LanePeak> peak = summary->PeakOver(lane, first, last);
      // A range starting after the last present frame has no peak, while one that only ends there
      // is judged by the frames that exist.
      if (first >= present) {
        EXPECT_FALSE(peak.has_value());
        continue;
      }
      ASSERT_TRUE(peak.has_value()) << first << " " << last;
      const LanePeak expected = BruteForce(samples, c, lane, first, std::min(last, present));
      EXPECT_EQ(peak->Min, expected.Min) << "lane " << lane << " frames " << first << "-" << last;
      EXPECT_EQ(peak->Max, expected.Max) << "lane " << lane << " frames " << first << "-" << last;
    }
  }
}

TEST_P(WaveSummaryTest, FramePeaksReadFromTheFileMatchTheSamples) {
  const std::int64_t first = c.frames / 3;
  const std::vector<LanePeak> peaks = ReadFramePeaks({path, kDataStart, c.frames, layout}, first, c.frames - first);
  const int lanes = std::min(c.channels, 2);
  // The read asks for everything up to the promised end but returns only what the file holds: the
  // short case gives 63333 frames, 126666 peaks. They lie frame by frame, lanes side by side.
  ASSERT_EQ(static_cast<std::int64_t>(peaks.size()), (c.frames - c.missingFrames - first) * lanes);
  for (std::int64_t f = 0; f < static_cast<std::int64_t>(peaks.size()) / lanes; f += 97) {
    for (int lane = 0; lane < lanes; ++lane) {
      const LanePeak expected = BruteForce(samples, c, lane, first + f, first + f + 1);
      EXPECT_EQ(peaks[static_cast<std::size_t>(f * lanes + lane)].Min, expected.Min);
      EXPECT_EQ(peaks[static_cast<std::size_t>(f * lanes + lane)].Max, expected.Max);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, WaveSummaryTest,
    ::testing::Values(SummaryCase{"u8_mono", 1, 8, 200003, 0}, SummaryCase{"s16_stereo", 2, 16, 300001, 0},
                      SummaryCase{"s24_stereo", 2, 24, 150000, 0}, SummaryCase{"s32_mono", 1, 32, 99999, 0},
                      SummaryCase{"s16_three_channels", 3, 16, 120007, 0},
                      SummaryCase{"s16_stereo_shorter_than_its_header", 2, 16, 200000, 70001}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaveSummaryBudget, TheFineBlockDoublesUntilTheLevelFits) {
  EXPECT_EQ(FineFramesFor(1000, 2, 1 << 20), 256);
  // Four gibibytes of 16-bit stereo: 2^30 frames, 2^22 blocks of 256, two 4-byte lanes each.
  EXPECT_EQ(FineFramesFor(std::int64_t{1} << 30, 2, std::size_t{32} << 20), 256);
  // Blocks of 256 would need 2^24 entries of 4 bytes, 64 MiB; doubling to 512 halves that to
  // exactly the 32 MiB allowed.
  EXPECT_EQ(FineFramesFor(std::int64_t{1} << 32, 1, std::size_t{32} << 20), 512);
  const WaveSummary summary({2, 2, 4}, std::int64_t{1} << 30);
  EXPECT_LT(summary.MemoryBytes(), std::size_t{40} << 20);
}

TEST(WaveSummaryJob, OpeningAnotherSourceCancelsTheScan) {
  test::TempDir dir;
  const std::string path = dir.File("long.wav");
  test::WriteFile(path, test::BuildWave({}));
  std::filesystem::resize_file(path, std::uintmax_t{1} << 30);  // a sparse gibibyte of silence
  const PcmLayout layout{2, 2, 4};
  const std::int64_t frames = ((std::int64_t{1} << 30) - kDataStart) / 4;
  auto first = std::make_shared<WaveSummary>(layout, frames);
  auto second = std::make_shared<WaveSummary>(layout, 1000);
  const auto summarise = [&](std::shared_ptr<WaveSummary> summary, std::int64_t count) {
    // The source and the summary's shared pointer are copied into the returned job, so a run that
    // outlasts its replacement still has both.
    return [source = SourceSamples{path, kDataStart, count, layout}, summary](JobProgress& progress) {
      return SummariseSource(source, *summary, &progress.Cancel);
    };
  };
  CallQueue window;
  BackgroundJob job(window);
  std::vector<std::int64_t> landed;
  // The first run is not waited for when the second starts: it tells how it ended on its own.
  auto firstEnded = std::make_shared<std::promise<ScanResult>>();
  job.Start(
      [summariseFirst = summarise(first, frames), firstEnded](JobProgress& progress) {
        const ScanResult result = summariseFirst(progress);
        firstEnded->set_value(result);
        return result;
      },
      [&](ScanResult) { landed.push_back(frames); });
  job.Start(summarise(second, 1000), [&](ScanResult) { landed.push_back(1000); });
  // Waiting here for the first run to end makes the checks on its summary below meaningful: a
  // cancelled scan is finished too, but short of its frames.
  EXPECT_EQ(firstEnded->get_future().get(), ScanResult::Cancelled);
  EXPECT_TRUE(first->Finished());
  EXPECT_LT(first->FramesReady(), frames);
  window.RunUntil([&] { return !job.Running(); });
  EXPECT_EQ(second->FramesReady(), 1000);
  EXPECT_EQ(landed, std::vector<std::int64_t>{1000});  // the first one's result is dropped
}

TEST(WaveSummaryJob, AnUnreadableSourceEndsWithNothingReady) {
  auto summary = std::make_shared<WaveSummary>(PcmLayout{1, 2, 2}, 1000);
  // A failed open leaves no frames ready, so even the full range has no peak.
  EXPECT_EQ(SummariseSource({"/nonexistent/source.wav", kDataStart, 1000, {1, 2, 2}}, *summary), ScanResult::ReadError);
  EXPECT_EQ(summary->FramesReady(), 0);
  EXPECT_FALSE(summary->PeakOver(0, 0, 1000).has_value());
}

}  // namespace
}  // namespace k7
