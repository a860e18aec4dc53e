// Playback from a disk slower than the sound, through a real sound server: the ring rides out a
// stall, a reader slower than the sound costs counted silence and nothing else, and the output
// closes without waiting for a hung server or a hung disk.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>

#include "analysis/SummaryJob.h"
#include "core/SourceReadTurns.h"
#include "media/OutputHangs.h"
#include "media/SoundTest.h"

namespace k7 {
namespace {

using namespace std::chrono_literals;
using test::SoundTest;

constexpr std::int32_t kRate = 44100;

// Every silent frame heard inside the play `run` of `samples` was counted as played for the
// reader, and nothing else was: unless the server ran dry of its own, as a machine too busy to
// run this program or the server for longer than the server's buffer lasts makes it, and then
// added a silence that it does not measure.
void ExpectOnlyCountedSilence(const std::vector<std::int16_t>& samples, test::Run run,
                              const PulseOutput::Misses& misses) {
  const auto silent = static_cast<std::int64_t>(test::SilenceWithin(samples, run));
  testing::Test::RecordProperty("serverUnderflows", std::to_string(misses.serverUnderflows));
  if (misses.serverUnderflows == 0) {
    EXPECT_EQ(silent, misses.silentFrames) << "silence the reader did not cause";
  } else {
    EXPECT_GE(silent, misses.silentFrames) << "silence counted that was not heard";
  }
}

// A source on a disk of 1 MB/s, its picture being read as it starts to play: the sound's reads go
// first, so it plays whole, and the picture is complete before the play ends.
TEST_F(SoundTest, ASlowSourcePlaysWholeWhileItsPictureIsRead) {
  constexpr std::int32_t kFrames = 8 * kRate;
  constexpr std::int64_t kFrameBytes = 4;
  test::WriteTracedSource(dir.File("source.wav"), kFrames);
  disk->ServeAt(1'000'000, ReadAhead::kBlockFrames * kFrameBytes);
  SourceReadTurns::Shared().SetPieceHook(disk->PieceHook());
  const PcmLayout layout{2, 2, 4, false};
  WaveSummary summary(layout, kFrames);
  std::atomic<bool> cancel{false};
  // The picture's worker starts when the source opens, before the first play.
  auto picture = std::async(std::launch::async, [&] {
    const auto dataStart = static_cast<std::int64_t>(test::BuildWaveHeader(test::WaveRecipe{}, 0).size());
    return SummariseSource({dir.File("source.wav"), dataStart, kFrames, layout}, summary, &cancel);
  });
  std::this_thread::sleep_for(100ms);
  player.SetFileName(dir.File("source.wav"));
  player.Open();
  bool pictureDoneFirst = false;
  const std::vector<std::int16_t> samples = RecordSamples([&] { player.Play(); }, [&] {
    pictureDoneFirst = pictureDoneFirst || picture.wait_for(0s) == std::future_status::ready;
  });
  cancel = true;
  EXPECT_EQ(picture.get(), ScanResult::Done);
  SourceReadTurns::Shared().SetPieceHook(nullptr);
  EXPECT_TRUE(pictureDoneFirst) << "the picture was not complete when the play ended";
  const test::Run run = test::WholePlay(samples, kFrames);
  const PulseOutput::Misses misses = output.misses();
  EXPECT_EQ(misses.count, 0u) << misses.silentFrames << " silent frames played for the reader";
  ExpectOnlyCountedSilence(samples, run, misses);
}

TEST_F(SoundTest, ADiskThatStallsWhileTheRingHoldsLeavesNoGap) {
  constexpr std::int32_t kFrames = 8 * kRate;
  test::WriteTracedSource(dir.File("source.wav"), kFrames);
  // By 4 s into the file the reader is a full ring ahead of the sound: it stalls there until a
  // further second has been heard.
  disk->HoldFrom(4 * kRate);
  player.SetFileName(dir.File("source.wav"));
  player.Open();
  std::optional<std::int32_t> stalledAtMs;
  bool letGo = false;
  const std::vector<std::int16_t> samples = RecordSamples([&] { player.Play(); }, [&] {
    if (!stalledAtMs && disk->holding()) stalledAtMs = player.Position();
    if (stalledAtMs && !letGo && player.Position() >= *stalledAtMs + 1000) {
      disk->LetGo();
      letGo = true;
    }
  });
  disk->LetGo();
  EXPECT_TRUE(letGo) << "the reader never stalled";
  const test::Run run = test::WholePlay(samples, kFrames);
  const PulseOutput::Misses misses = output.misses();
  EXPECT_EQ(misses.count, 0u) << misses.silentFrames << " silent frames played for the reader, stalled at "
                              << stalledAtMs.value_or(-1) << " ms";
  ExpectOnlyCountedSilence(samples, run, misses);
}

TEST_F(SoundTest, AReaderSlowerThanTheSoundPlaysEveryFrameAndCountsTheSilenceBetween) {
  constexpr std::int32_t kFrames = 2 * kRate;
  test::WriteTracedSource(dir.File("source.wav"), kFrames);
  // A block of 93 ms of sound takes 150 ms to read.
  static_assert(ReadAhead::kBlockFrames == 4096);
  disk->DelayEveryBlock(150ms);
  player.SetFileName(dir.File("source.wav"));
  player.Open();
  const std::vector<std::int16_t> samples = RecordSamples([&] { player.Play(); });
  const test::Run run = test::WholePlay(samples, kFrames);
  EXPECT_EQ(player.Position(), 2000);
  const PulseOutput::Misses misses = output.misses();
  RecordProperty("misses", std::to_string(misses.count));
  RecordProperty("silentFrames", std::to_string(misses.silentFrames));
  EXPECT_GT(misses.count, 0u);
  ExpectOnlyCountedSilence(samples, run, misses);
}

// The longest a close may take before it counts as waiting for the hang: generous, as a loaded
// machine is slow; the speed of a close is the benchmark's (output_close_bench).
constexpr auto kHangGuard = 5s;

class ClosingTest : public testing::TestWithParam<test::Hang> {
 protected:
  void SetUp() override { ASSERT_TRUE(server.running()) << "no PulseAudio daemon could be started"; }

  test::SoundServer server;
  test::TempDir dir;
  SteadyClock clock;
  std::shared_ptr<test::SlowDisk> disk = test::SlowDisk::Make();
  std::unique_ptr<PulseOutput> output = std::make_unique<PulseOutput>(clock, disk->Hook());
  std::unique_ptr<Player> player = std::make_unique<Player>(*output, nullptr);
};

TEST_P(ClosingTest, TheOutputGoesWhileTheHangLasts) {
  test::WriteTracedSource(dir.File("source.wav"), 20 * kRate);
  player->SetFileName(dir.File("source.wav"));
  player->Open();
  ASSERT_TRUE(test::PlayForHalfASecond(*player));
  ASSERT_TRUE(GetParam().arrange(*player, *output, server, *disk));

  // Destroyed on a thread of its own, so that a close that waits for the hang fails the test
  // instead of hanging it: the hang is lifted only once the guard is over.
  std::future<void> closed = std::async(std::launch::async, [this] {
    player.reset();
    output.reset();
  });
  const bool closedWhileHung = closed.wait_for(kHangGuard) == std::future_status::ready;
  test::Lift(server, *disk);
  closed.wait();
  EXPECT_TRUE(closedWhileHung) << "the output waited for the hang";

  // A reader left to end on its own lets go of the disk once the disk lets it go.
  EXPECT_TRUE(test::AwaitCondition([&] { return disk.use_count() == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Hangs, ClosingTest, testing::ValuesIn(test::OutputHangs()),
                         [](const testing::TestParamInfo<test::Hang>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k7
