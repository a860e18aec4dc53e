// The position the player reports, and the marks taken from it, against what reached the sound
// server's sink: after this program, the server or the disk stood still, and after commands
// queued back to back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "segments/ToolkitCells.h"
#include "session/EditorState.h"
#include "media/Player.h"
#include "media/PulseOutput.h"
#include "media/SlowDisk.h"
#include "media/SoundTrace.h"
#include "session/Marking.h"
#include "support/FakeToolkit.h"
#include "support/SoundServer.h"

namespace k7 {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr std::int32_t kToleranceMs = 20;

struct Disturbance {
  const char* name;
  // What happens to a play that has been heard for a while, just before it is paused; returns
  // the frame where the play then paused began.
  std::function<std::int32_t(Player&, test::SoundServer&, test::SlowDisk&, const PulseOutput&)> before;
};

// A player over a sound server of the test's own, opened on a traced twenty-second source.
template <class Base>
class PlayerOverAServer : public Base {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.running()) << "no PulseAudio daemon could be started";
    test::WriteTracedSource(dir.File("source.wav"), 20 * kRate);
    player.SetFileName(dir.File("source.wav"));
    player.Open();
  }

  // Ticks as the window would until `done`, for at most half a minute.
  void TickUntil(const std::function<bool()>& done) {
    const auto deadline = Steady::now() + 30s;
    while (!done() && Steady::now() < deadline) {
      player.Tick();
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(done());
  }

  test::SoundServer server;
  test::TempDir dir;
  SteadyClock clock;
  std::shared_ptr<test::SlowDisk> disk = test::SlowDisk::Make();
  PulseOutput output{clock, disk->Hook()};
  Player player{output, nullptr};
};

class HeardPositionTest : public PlayerOverAServer<testing::TestWithParam<Disturbance>> {};
class ServerStallTest : public PlayerOverAServer<testing::Test> {};

// Where the paused play stands by what reached the sink: after its last frame heard, or at its
// start when none of it was heard yet.
std::int32_t HeardUpTo(const std::vector<std::int32_t>& heard, std::int32_t playStart) {
  std::int32_t next = playStart;
  for (const std::int32_t index : heard) {
    if (index >= playStart) next = std::max(next, index + 1);
  }
  return static_cast<std::int32_t>(std::int64_t{next} * 1000 / kRate);
}

TEST_P(HeardPositionTest, APauseReportsAndMarksTheLastFrameHeard) {
  server.StartRecording();
  player.Play();
  TickUntil([this] { return player.Position() >= 1500; });
  const std::int32_t playStart = GetParam().before(player, server, *disk, output);
  player.Pause();
  server.AwaitQuietAfterSound(300ms);
  const std::vector<std::int32_t> heard = test::TracedIndices(server.StopRecording());
  ASSERT_FALSE(heard.empty()) << "nothing reached the sink";
  const std::int32_t heardMs = HeardUpTo(heard, playStart);

  EXPECT_EQ(player.Mode(), PlayerMode::Paused);
  EXPECT_NEAR(player.Position(), heardMs, kToleranceMs);
  EditorState state;
  test::FakeToolkit toolkit;
  ToolkitCells table{toolkit};
  MarkStart(state, toolkit, table, player);
  MarkEnd(state, toolkit, table, player);
  EXPECT_NEAR(std::stoi(toolkit.CellText(2, 0)), heardMs, kToleranceMs);
  EXPECT_NEAR(std::stoi(toolkit.CellText(3, 0)), heardMs, kToleranceMs);
  // The status line reads the same position.
  EXPECT_NEAR(state.MediaPosition, heardMs, kToleranceMs);
}

// The last frame of the play that reached the sink, in ms from the start of the source.
std::int32_t LastHeardMs(const std::vector<std::int16_t>& samples) {
  const std::vector<std::int32_t> heard = test::TracedIndices(samples);
  const std::int32_t last = heard.empty() ? -1 : *std::max_element(heard.begin(), heard.end());
  return static_cast<std::int32_t>(std::int64_t{last + 1} * 1000 / kRate);
}

// While the server stands still the device plays out what the server gave it, and nothing more:
// a mark taken in the stall, however long it lasts, is the last frame heard.
TEST_F(ServerStallTest, AMarkDuringAStallOfTheServerIsTheLastFrameHeard) {
  server.StartRecording();
  player.Play();
  TickUntil([this] { return player.Position() >= 1500; });
  server.Suspend();
  const auto stalled = Steady::now();
  EditorState state;
  test::FakeToolkit toolkit;
  ToolkitCells table{toolkit};
  const std::chrono::milliseconds into[] = {400ms, 1000ms};
  for (std::size_t row = 0; row < std::size(into); ++row) {
    while (Steady::now() < stalled + into[row]) {
      player.Tick();
      std::this_thread::sleep_for(1ms);
    }
    MarkStart(state, toolkit, table, player);
    // The recorder has written all that reached the sink before the stall by now.
    const std::int32_t heardMs = LastHeardMs(server.Recorded());
    const std::int32_t markMs = std::stoi(toolkit.CellText(2, static_cast<int>(row)));
    RecordProperty("markMinusHeardMs" + std::to_string(row), markMs - heardMs);
    EXPECT_NEAR(markMs, heardMs, kToleranceMs) << into[row].count() << " ms into the stall";
    MarkEnd(state, toolkit, table, player);
  }
  server.Continue();
  player.Pause();
}

// A step forward as "+2" makes it: pause, read, seek, play on. Returns where it plays from.
std::int32_t StepForward(Player& player) {
  player.Pause();
  const std::int32_t target = player.Position() + 2000;
  player.Seek(target);
  player.Play();
  return static_cast<std::int32_t>(std::int64_t{target} * kRate / 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Sound, HeardPositionTest,
    testing::Values(Disturbance{"nothing", [](Player&, test::SoundServer&, test::SlowDisk&,
                                              const PulseOutput&) { return 0; }},
                    Disturbance{"thisProgramStoodStill",
                                [](Player&, test::SoundServer&, test::SlowDisk&, const PulseOutput&) {
                                  test::FreezeThisProcess(1000ms);
                                  return 0;
                                }},
                    Disturbance{"theServerStoodStill",
                                [](Player&, test::SoundServer& server, test::SlowDisk&, const PulseOutput&) {
                                  server.Freeze(1000ms);
                                  return 0;
                                }},
                    // The reader is held until the ring has run dry and half a second of silence
                    // has played in place of the sound.
                    Disturbance{"theDiskStoodStill",
                                [](Player& player, test::SoundServer&, test::SlowDisk& disk, const PulseOutput& output) {
                                  disk.HoldFrom(0);
                                  const auto deadline = Steady::now() + 30s;
                                  while (output.misses().silentFrames < kRate / 2 && Steady::now() < deadline) {
                                    player.Tick();
                                    std::this_thread::sleep_for(1ms);
                                  }
                                  EXPECT_GE(output.misses().silentFrames, kRate / 2);
                                  disk.LetGo();
                                  return 0;
                                }},
                    // Right then Space, typed together: the pause arrives before the step is heard.
                    Disturbance{"aStepRightBefore", [](Player& player, test::SoundServer&, test::SlowDisk&,
                                                       const PulseOutput&) { return StepForward(player); }},
                    Disturbance{"aStepRightBeforeAfterAStill",
                                [](Player& player, test::SoundServer&, test::SlowDisk&, const PulseOutput&) {
                                  test::FreezeThisProcess(350ms);
                                  return StepForward(player);
                                }}),
    [](const testing::TestParamInfo<Disturbance>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k7
