/*
 * Checks the block scans of raw PCM against slow, plain arithmetic on the same bytes. Seeded
 * random frames are made for each format, written to a temporary file and scanned through its
 * descriptor; the spans handed to the callbacks are joined and compared with values worked out
 * sample by sample in memory. Peaks and moments are ordered by block, then by channel, so both
 * sides can be compared by index. The tests without parameters pin down how a scan ends: at a file
 * shorter than asked, on a cancel, and after waiting for a player.
 */
#include "analysis/BlockPeaks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <random>

#include "core/FileHandle.h"
#include "core/SourceReadTurns.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using test::Bytes;

struct PeakCase {
  const char* name;
  int channels;
  int bytesPerSample;
  std::int64_t frames;
  std::int64_t framesPerBlock;
};

Bytes RandomFrames(const PeakCase& c) {
  // The seed comes from the case's own numbers, so a failing case fails again with the same bytes.
  // For u8_mono it is 1000 * 31 + 1 * 7 + 1 = 31008.
  std::mt19937 random(static_cast<unsigned>(c.frames * 31 + c.channels * 7 + c.bytesPerSample));
  Bytes bytes(static_cast<std::size_t>(c.frames * c.channels * c.bytesPerSample));
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// The peaks worked out sample by sample, independently of the block loop.
std::vector<SamplePeak> BruteForcePeaks(const Bytes& bytes, const PeakCase& c) {
  std::vector<SamplePeak> peaks;
  const int align = c.channels * c.bytesPerSample;
  for (std::int64_t first = 0; first < c.frames; first += c.framesPerBlock) {
    for (int channel = 0; channel < c.channels; ++channel) {
      std::vector<std::int32_t> samples;
      for (std::int64_t f = first; f < std::min(c.frames, first + c.framesPerBlock); ++f) {
        const std::uint8_t* p = bytes.data() + f * align + channel * c.bytesPerSample;
        std::int64_t value = 0;
        // Samples are little-endian, so the bytes are taken from the last, most significant one
        // down.
        for (int b = c.bytesPerSample - 1; b >= 0; --b) value = value * 256 + p[b];
        // 8-bit WAVE samples are unsigned with silence at 128; wider ones are two's complement.
        // For 16 bits the bytes FE FF read as 65534, which is at least 32768, so 65536 comes off
        // and leaves -2.
        if (c.bytesPerSample == 1) {
          value -= 128;
        } else if (value >= (std::int64_t{1} << (8 * c.bytesPerSample - 1))) {
          value -= std::int64_t{1} << (8 * c.bytesPerSample);
        }
        // Every width is brought to the 32-bit scale, with the sample in the top bits: a 16-bit -2
        // becomes -2 * 65536 = -131072, and a 32-bit sample is multiplied by 1.
        samples.push_back(static_cast<std::int32_t>(value * (std::int64_t{1} << (32 - 8 * c.bytesPerSample))));
      }
      const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
      peaks.push_back({*low, *high});
    }
  }
  return peaks;
}

// Each case's random frames, and the same frames written raw to a file opened for the scans.
class BlockPeaksTest : public ::testing::TestWithParam<PeakCase> {
 protected:
  void SetUp() override {
    test::WriteFile(dir.File("source.raw"), frames);
    raw = FileHandle::OpenForReading(dir.File("source.raw"));
  }

  // The order of these members matters: frames and layout are initialised from c, and raw,
  // declared after dir, is destroyed before the directory that holds its file.
  const PeakCase& c = GetParam();
  const Bytes frames = RandomFrames(c);
  const PcmLayout layout{c.channels, c.bytesPerSample, c.channels * c.bytesPerSample};
  test::TempDir dir;
  FileHandle raw;
};

TEST_P(BlockPeaksTest, FileScanMatchesSampleBySample) {
  constexpr std::int64_t kHeaderBytes = 44;
  // Filler stands where a header would be. The scan is told where the data start, so one that
  // began at a wrong offset would take these bytes for samples and its peaks would differ.
  Bytes file(kHeaderBytes, 0xEE);
  file.insert(file.end(), frames.begin(), frames.end());
  test::WriteFile(dir.File("source.wav"), file);
  FileHandle handle = FileHandle::OpenForReading(dir.File("source.wav"));

  std::vector<SamplePeak> scanned;
  // The scan may deliver its blocks over several calls. Each call must begin at the block after
  // the last one delivered, which catches gaps, repeats and reordering that a bare comparison of
  // peaks would not explain.
  std::int64_t expectedBlock = 0;
  const ScanResult result = ScanBlockPeaks(
      {handle.fd(), kHeaderBytes, 0, c.frames, layout, c.framesPerBlock},
      [&](std::int64_t firstBlock, std::span<const SamplePeak> peaks) {
        EXPECT_EQ(firstBlock, expectedBlock);
        expectedBlock += static_cast<std::int64_t>(peaks.size()) / c.channels;
        scanned.insert(scanned.end(), peaks.begin(), peaks.end());
      });

  EXPECT_EQ(result, ScanResult::Done);
  const std::vector<SamplePeak> expected = BruteForcePeaks(frames, c);
  // Fatal, because the loop below indexes both vectors by the expected size.
  ASSERT_EQ(scanned.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(scanned[i].Min, expected[i].Min) << "entry " << i;
    EXPECT_EQ(scanned[i].Max, expected[i].Max) << "entry " << i;
  }
}

// The levels scan gives the same peaks, and each block's mean square over the samples of its
// loudest channel, full scale 1.0, as worked out from the brute-force samples.
TEST_P(BlockPeaksTest, LevelsScanGivesPeaksAndMeanSquares) {
  std::vector<SamplePeak> scanned;
  std::vector<float> power;
  ASSERT_EQ(ScanBlockLevels({raw.fd(), 0, 0, c.frames, layout, c.framesPerBlock},
                            [&](std::int64_t, std::span<const SamplePeak> peaks, std::span<const float> squares) {
                              scanned.insert(scanned.end(), peaks.begin(), peaks.end());
                              power.insert(power.end(), squares.begin(), squares.end());
                            }),
            ScanResult::Done);
  const std::vector<SamplePeak> expected = BruteForcePeaks(frames, c);
  ASSERT_EQ(scanned.size(), expected.size());
  EXPECT_TRUE(std::equal(scanned.begin(), scanned.end(), expected.begin(),
                         [](const SamplePeak& a, const SamplePeak& b) { return a.Min == b.Min && a.Max == b.Max; }));
  // The count is rounded up, as a short last block has its own entry: 1000 frames in blocks of 64
  // give 1063 / 64 = 16, the last holding 40 frames.
  ASSERT_EQ(power.size(), static_cast<std::size_t>((c.frames + c.framesPerBlock - 1) / c.framesPerBlock));
  const int align = c.channels * c.bytesPerSample;
  for (std::size_t block = 0; block < power.size(); ++block) {
    const std::int64_t first = static_cast<std::int64_t>(block) * c.framesPerBlock;
    const std::int64_t last = std::min(c.frames, first + c.framesPerBlock);
    double mean = 0;
    for (int channel = 0; channel < c.channels; ++channel) {
      double sum = 0;
      for (std::int64_t f = first; f < last; ++f) {
        const double value = ReadSample32(frames.data() + f * align + channel * c.bytesPerSample, c.bytesPerSample) /
                             2147483648.0;
        sum += value * value;
      }
      // Divides by the frames the block really holds, so a short last block is not averaged as if
      // the rest were silence.
      mean = std::max(mean, sum / static_cast<double>(last - first));
    }
    // The tolerance is relative, since the scan hands over floats, which carry about seven decimal
    // digits.
    EXPECT_NEAR(power[block], mean, 1e-6 * mean) << "block " << block;
  }
}

// The moments scan gives each channel's mean and mean square of each block, on the 32-bit
// scale, as worked out from the brute-force samples: exact sums, whichever path read them.
TEST_P(BlockPeaksTest, MomentsScanGivesEachChannelsMeanAndMeanSquare) {
  std::vector<SampleMoments> moments;
  ASSERT_EQ(ScanBlockMoments({raw.fd(), 0, 0, c.frames, layout, c.framesPerBlock},
                             [&](std::int64_t, std::span<const SamplePeak>, std::span<const float>,
                                 std::span<const SampleMoments> each) { moments.insert(moments.end(), each.begin(), each.end()); }),
            ScanResult::Done);
  const std::int64_t blocks = (c.frames + c.framesPerBlock - 1) / c.framesPerBlock;
  ASSERT_EQ(moments.size(), static_cast<std::size_t>(blocks * c.channels));
  const int align = c.channels * c.bytesPerSample;
  for (std::int64_t block = 0; block < blocks; ++block) {
    const std::int64_t first = block * c.framesPerBlock;
    const std::int64_t last = std::min(c.frames, first + c.framesPerBlock);
    for (int channel = 0; channel < c.channels; ++channel) {
      // An integer sum keeps the mean exact. Even the longest block here, 300000 frames of
      // magnitude up to 2^31, stays near 6.4e14, well under the 2^53 up to which a double holds
      // every integer, so the means below can be compared for equality.
      std::int64_t sum = 0;
      double squares = 0;
      for (std::int64_t f = first; f < last; ++f) {
        const std::int32_t value = ReadSample32(frames.data() + f * align + channel * c.bytesPerSample, c.bytesPerSample);
        sum += value;
        squares += static_cast<double>(value) * value;
      }
      // Moments lie channel by channel within each block: in stereo, block 3's second channel is
      // entry 3 * 2 + 1 = 7.
      const SampleMoments& got = moments[static_cast<std::size_t>(block * c.channels + channel)];
      const auto count = static_cast<double>(last - first);
      EXPECT_EQ(got.Mean, static_cast<double>(sum) / count) << "block " << block << " channel " << channel;
      // The square of a 32-bit sample can need more bits than a double's 53, so the sum may round
      // differently with the order of adding; hence a tolerance here and none for the mean.
      EXPECT_NEAR(got.MeanSquare, squares / count, 1e-9 * squares / count) << "block " << block << " channel " << channel;
    }
  }
}

// All but block_larger_than_buffer leave a short last block; that one divides into exactly two
// blocks of 300000 frames. The names become part of the test names, so they must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, BlockPeaksTest,
    ::testing::Values(PeakCase{"u8_mono", 1, 1, 1000, 64}, PeakCase{"s16_stereo", 2, 2, 300001, 256},
                      PeakCase{"s24_stereo", 2, 3, 70001, 441}, PeakCase{"s32_mono", 1, 4, 5000, 4096},
                      PeakCase{"s16_three_channels", 3, 2, 9999, 100}, PeakCase{"block_larger_than_buffer", 2, 2, 600000, 300000},
                      PeakCase{"u8_stereo", 2, 1, 70001, 256}, PeakCase{"s16_mono_several_buffers", 1, 2, 1500007, 256},
                      PeakCase{"s16_four_channels_odd_block", 4, 2, 20000, 257}, PeakCase{"s16_eight_channels", 8, 2, 9001, 256},
                      PeakCase{"s32_stereo", 2, 4, 3001, 64}),
    [](const auto& info) { return std::string(info.param.name); });

// The scan asks for 1000 frames where the file holds 150. Block 0 gets 100 frames and block 1 the
// remaining 50, so two blocks are reported before the end of the file is.
TEST(BlockPeaksScan, ShortFileEndsWithThePartialBlock) {
  test::TempDir dir;
  const Bytes frames(2 * 2 * 150, 0);  // 150 stereo 16-bit frames of silence
  test::WriteFile(dir.File("short.wav"), frames);
  FileHandle handle = FileHandle::OpenForReading(dir.File("short.wav"));
  std::int64_t blocks = 0;
  const ScanResult result = ScanBlockPeaks({handle.fd(), 0, 0, 1000, {2, 2, 4}, 100},
                                           [&](std::int64_t, std::span<const SamplePeak> peaks) {
                                             blocks += static_cast<std::int64_t>(peaks.size()) / 2;
                                           });
  EXPECT_EQ(result, ScanResult::EndOfFile);
  EXPECT_EQ(blocks, 2);
}

TEST(BlockPeaksScan, CancelStopsBeforeReading) {
  test::TempDir dir;
  // 4000 bytes are exactly the 1000 four-byte frames asked for, so the end of the file cannot be
  // what stops the scan.
  test::WriteFile(dir.File("any.wav"), Bytes(4000, 0));
  FileHandle handle = FileHandle::OpenForReading(dir.File("any.wav"));
  const std::atomic<bool> cancel{true};
  bool called = false;
  const ScanResult result = ScanBlockPeaks({handle.fd(), 0, 0, 1000, {2, 2, 4}, 10},
                                           [&](std::int64_t, std::span<const SamplePeak>) { called = true; }, &cancel);
  EXPECT_EQ(result, ScanResult::Cancelled);
  EXPECT_FALSE(called);
}

// While the player reads, a scan reads nothing; cancelled while it waits, it says so rather
// than taking its empty read for the end of the file. Once the player has what it wants, it reads.
TEST(BlockPeaksScan, WaitsForThePlayersReadsAndACancelWhileWaitingIsACancel) {
  test::TempDir dir;
  test::WriteFile(dir.File("any.wav"), Bytes(4000, 0));
  FileHandle handle = FileHandle::OpenForReading(dir.File("any.wav"));
  std::atomic<int> pieces{0};
  SourceReadTurns& turns = SourceReadTurns::Shared();
  // Counts the pieces read through the shared turns, which shows whether a scan read at all.
  turns.SetPieceHook([&](std::size_t) { ++pieces; });
  std::atomic<bool> cancel{false};
  std::future<ScanResult> waiting;
  {
    // Held until the end of this scope, and so past the waiting scan's result; the scan after the
    // scope runs without it.
    const SourceReadTurns::Priority player(turns);
    waiting = std::async(std::launch::async, [&] {
      return ScanBlockPeaks({handle.fd(), 0, 0, 1000, {2, 2, 4}, 10}, [](std::int64_t, std::span<const SamplePeak>) {},
                            &cancel);
    });
    // The cancel may land before the scan begins to wait or during the wait; both must give
    // Cancelled with no piece read.
    cancel = true;
    EXPECT_EQ(waiting.get(), ScanResult::Cancelled);
    EXPECT_EQ(pieces, 0);
  }
  // The same flag is passed to the next scan, which would otherwise stop at once.
  cancel = false;
  EXPECT_EQ(ScanBlockPeaks({handle.fd(), 0, 0, 1000, {2, 2, 4}, 10}, [](std::int64_t, std::span<const SamplePeak>) {},
                           &cancel),
            ScanResult::Done);
  EXPECT_GT(pieces, 0);
  // The turns are shared beyond this test and the hook refers to the local counter, so it has to
  // be removed before the counter goes out of scope.
  turns.SetPieceHook(nullptr);
}

}  // namespace
}  // namespace k7
