// Playback from a disk slower than the sound, through a real sound server: the ring rides out a
// stall, a reader slower than the sound costs counted silence and nothing else, and neither a
// hung server nor a hung disk holds up the closing of the output.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "media/SoundTest.h"

namespace k7 {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;
using test::SoundTest;

constexpr std::int32_t kRate = 44100;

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
  const std::vector<std::int32_t> heard = test::TracedIndices(samples);
  const test::Run run = test::LongestRun(heard);
  ASSERT_GT(run.length, 0u) << "nothing reached the sink";
  EXPECT_EQ(heard[run.at], 0);
  EXPECT_EQ(run.length, static_cast<std::size_t>(kFrames));
  const PulseOutput::Misses misses = output.misses();
  EXPECT_EQ(misses.count, 0u) << misses.silentFrames << " silent frames played for the reader, stalled at "
                              << stalledAtMs.value_or(-1) << " ms";
  EXPECT_EQ(test::SilenceWithin(samples, run), static_cast<std::size_t>(misses.silentFrames))
      << "silence the reader did not cause";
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
  const std::vector<std::int32_t> heard = test::TracedIndices(samples);
  const test::Run run = test::LongestRun(heard);
  ASSERT_GT(run.length, 0u) << "nothing reached the sink";
  EXPECT_EQ(heard[run.at], 0);
  EXPECT_EQ(run.length, static_cast<std::size_t>(kFrames));
  EXPECT_EQ(player.Position(), 2000);
  const PulseOutput::Misses misses = output.misses();
  RecordProperty("misses", std::to_string(misses.count));
  RecordProperty("silentFrames", std::to_string(misses.silentFrames));
  EXPECT_GT(misses.count, 0u);
  // Every silent frame heard inside the play was counted, and nothing else was.
  EXPECT_EQ(static_cast<std::int64_t>(test::SilenceWithin(samples, run)), misses.silentFrames);
}

struct Hang {
  const char* name;
  // Done to a play that has been heard for a while, just before the output is destroyed.
  std::function<void(Player&, PulseOutput&, test::SoundServer&, test::SlowDisk&)> arrange;
};

// Returns once `done`, or fails after half a minute.
void AwaitCondition(const std::function<bool()>& done) {
  const auto deadline = Steady::now() + 30s;
  while (!done() && Steady::now() < deadline) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(done());
}

// Stop and play again: the output's thread then starts a stream, waiting for the server or the
// disk when either hangs.
void PlayAgain(Player& player, PulseOutput& output) {
  player.Stop();
  player.Play();
  AwaitCondition([&] { return output.Progress().play == 2; });
}

class ClosingTest : public testing::TestWithParam<Hang> {
 protected:
  void SetUp() override { ASSERT_TRUE(server.running()) << "no PulseAudio daemon could be started"; }

  test::SoundServer server;
  test::TempDir dir;
  SteadyClock clock;
  std::shared_ptr<test::SlowDisk> disk = test::SlowDisk::Make();
  std::unique_ptr<PulseOutput> output = std::make_unique<PulseOutput>(clock, disk->Hook());
  std::unique_ptr<Player> player = std::make_unique<Player>(*output, nullptr);
};

TEST_P(ClosingTest, TheOutputGoesWithin100Milliseconds) {
  test::WriteTracedSource(dir.File("source.wav"), 20 * kRate);
  player->SetFileName(dir.File("source.wav"));
  player->Open();
  player->Play();
  AwaitCondition([&] { return player->Position() >= 500; });
  GetParam().arrange(*player, *output, server, *disk);

  const auto closing = Steady::now();
  player.reset();
  output.reset();
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - closing);
  RecordProperty("closeMicros", std::to_string(took.count()));
  EXPECT_LT(took, 100ms);

  // A reader left to end on its own lets go of the disk once the disk lets it go.
  disk->LetGo();
  AwaitCondition([&] { return disk.use_count() == 1; });
}

INSTANTIATE_TEST_SUITE_P(
    Hangs, ClosingTest,
    testing::Values(
        Hang{"playingOnAStoppedServer",
             [](Player&, PulseOutput&, test::SoundServer& server, test::SlowDisk&) { server.Suspend(); }},
        Hang{"pausedOnAStoppedServer",
             [](Player& player, PulseOutput&, test::SoundServer& server, test::SlowDisk&) {
               server.Suspend();
               player.Pause();
             }},
        Hang{"startingOnAStoppedServer",
             [](Player& player, PulseOutput& output, test::SoundServer& server, test::SlowDisk&) {
               server.Suspend();
               PlayAgain(player, output);
             }},
        Hang{"readingFromAHungDiskOnAStoppedServer",
             [](Player&, PulseOutput&, test::SoundServer& server, test::SlowDisk& disk) {
               disk.HoldFrom(0);
               disk.AwaitHolding();
               server.Suspend();
             }},
        Hang{"startingOnAHungDisk",
             [](Player& player, PulseOutput& output, test::SoundServer&, test::SlowDisk& disk) {
               disk.HoldFrom(0);
               disk.AwaitHolding();
               PlayAgain(player, output);
             }}),
    [](const testing::TestParamInfo<Hang>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k7
