// End to end through a real sound server: what reaches its null sink, recorded from the monitor.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "media/Player.h"
#include "media/PulseOutput.h"
#include "media/SoundTest.h"
#include "media/SoundTrace.h"
#include "session/EditorState.h"
#include "session/Splitting.h"
#include "split/SegmentWriter.h"
#include "support/FakeToolkit.h"

namespace k7 {
namespace {

using Steady = std::chrono::steady_clock;
using test::SoundTest;

// Audible frames outside the run are the null sink repeating a few milliseconds it already played.
void ExpectOnlyEchoesOutside(const std::vector<std::int32_t>& indices, test::Run run, std::int32_t from,
                             std::int32_t to) {
  std::size_t others = 0;
  for (std::size_t i = 0; i < indices.size(); ++i) {
    if (i >= run.at && i < run.at + run.length) continue;
    ++others;
    EXPECT_GE(indices[i], from) << "a frame from before the range was heard";
    EXPECT_LT(indices[i], to) << "a frame from after the range was heard";
  }
  // At 44100 frames a second, 40 ms are 1764 frames. The bound is on the frames before and after
  // the run taken together.
  EXPECT_LE(others, 1764u) << "more than 40 ms repeated";
}

// The split and the player are given the same milliseconds, and 1001 ms is 44144.1 frames, not a
// whole number, so the two have to settle on the same first and last frame.
TEST_F(SoundTest, ARowPlaysExactlyTheFramesItsSegmentIsWrittenWith) {
  test::WriteTracedSource(dir.File("source.wav"), 3 * 44100);
  std::filesystem::create_directory(dir.path() / "out");
  EditorState state;
  test::FakeToolkit toolkit;
  toolkit.openFileName = dir.File("source.wav");
  toolkit.shownDirectory = dir.File("out");
  toolkit.SetRow(0, "WRITE", "1001", "2000", "row");
  RunSplit(state, toolkit, {});
  const test::Bytes written = test::ReadFile(dir.File("out/row.wav"));
  // Also keeps the unsigned subtraction of the 44 header bytes below from wrapping round on a
  // short file.
  ASSERT_GT(written.size(), 44u);
  std::vector<std::int16_t> samples((written.size() - 44) / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Low byte first: the bytes 0x34 0x12 give 0x1234, which is 4660. Sample i starts at byte 44 +
    // 2 * i, past the header.
    samples[i] = static_cast<std::int16_t>(written[44 + 2 * i] | written[45 + 2 * i] << 8);
  }
  const std::vector<std::int32_t> segment = test::TracedIndices(samples);
  // `front` and `back` below need at least one element.
  ASSERT_FALSE(segment.empty());

  player.SetFileName(dir.File("source.wav"));
  player.Open();
  const std::vector<std::int32_t> heard = Record([&] {
    player.SetStartPos(1001);
    player.SetEndPos(2000);
    player.Play();
  });
  EXPECT_EQ(player.Position(), 2000);
  const test::Run run = test::LongestRun(heard);
  ASSERT_GT(run.length, 0u) << "nothing reached the sink";
  EXPECT_EQ(heard[run.at], segment.front());
  EXPECT_EQ(heard[run.at + run.length - 1], segment.back());
  EXPECT_EQ(run.length, segment.size());
  // The upper bound is exclusive, so the segment's last frame needs the + 1 to be allowed.
  ExpectOnlyEchoesOutside(heard, run, segment.front(), segment.back() + 1);
}

TEST_F(SoundTest, ACallerBusyForASecondLeavesNoGapAndNoRepeat) {
  constexpr std::int32_t kFrames = 10 * 44100;
  test::WriteTracedSource(dir.File("source.wav"), kFrames);
  player.SetFileName(dir.File("source.wav"));
  player.Open();
  Steady::time_point busyAt;
  bool wasBusy = false;
  const std::vector<std::int32_t> heard = Record(
      [&] {
        player.Play();
        // Counted from the return of `Play`, so the busy second falls well inside the ten seconds
        // of sound, with more left to play after it.
        busyAt = Steady::now() + std::chrono::seconds(4);
      },
      [&] {
        // The flag keeps later calls from sleeping again.
        if (wasBusy || Steady::now() < busyAt) return;
        wasBusy = true;
        std::this_thread::sleep_for(std::chrono::seconds(1));  // no tick, no event, nothing
      });
  // Without this the test could pass with no busy second in it.
  EXPECT_TRUE(wasBusy);
  const test::Run run = test::LongestRun(heard);
  ASSERT_GT(run.length, 0u) << "nothing reached the sink";
  EXPECT_EQ(heard[run.at], 0);
  EXPECT_EQ(run.length, static_cast<std::size_t>(kFrames));
  ExpectOnlyEchoesOutside(heard, run, 0, kFrames);
}

// Stopped for longer than the server's buffer lasts, this program leaves the server to run dry:
// a silence of the server's own, which it reports, and no frame of the reader's missed.
TEST_F(SoundTest, AProgramStoppedLongerThanTheServersBufferLeavesTheServersSilenceNotTheReaders) {
  constexpr std::int32_t kFrames = 3 * 44100;
  test::WriteTracedSource(dir.File("source.wav"), kFrames);
  player.SetFileName(dir.File("source.wav"));
  player.Open();
  bool stopped = false;
  const std::vector<std::int16_t> samples = RecordSamples([&] { player.Play(); }, [&] {
    if (stopped || player.Position() < 1000) return;
    stopped = true;
    test::FreezeThisProcess(std::chrono::milliseconds(500));
  });
  EXPECT_TRUE(stopped);
  const test::Run run = test::WholePlay(samples, kFrames);
  const PulseOutput::Misses misses = output.misses();
  EXPECT_EQ(misses.count, 0u) << misses.silentFrames << " silent frames played for the reader";
  EXPECT_GT(misses.serverUnderflows, 0u) << "the server's own silence went unreported";
  EXPECT_GT(test::SilenceWithin(samples, run), 0u) << "the server never ran dry";
}

TEST_F(SoundTest, AServerThatGoesAwayLeavesThePlayGoingOnTheClock) {
  test::WriteTracedSource(dir.File("source.wav"), 3 * 44100);
  player.SetFileName(dir.File("source.wav"));
  player.Open();
  // Taken before `Play`, so that `sincePlay` covers at least the whole time played and can bound
  // the position from above.
  const auto played = Steady::now();
  player.Play();
  // Killed once 700 ms have been heard, however long the server took to start the play.
  const auto heardBy = Steady::now() + std::chrono::seconds(30);
  while (player.Position() < 700 && Steady::now() < heardBy) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  server.Kill();
  // Lets the clock carry the play on without the server before the position is read.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Taken before the position is read, so the time from here to the end is no less than what
  // remains: at position 1000, at least 1999 ms.
  const auto started = Steady::now();
  player.Tick();
  const std::int32_t position = player.Position();
  const auto sincePlay = std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - played);
  EXPECT_EQ(player.Mode(), PlayerMode::Playing);
  EXPECT_GE(position, 700);
  EXPECT_LE(position, sincePlay.count()) << "the play ran ahead of the clock";
  RunUntilNotified();
  // The rest takes the clock as long as it lasts (less the part of a millisecond already heard).
  EXPECT_GE(Steady::now() - started, std::chrono::milliseconds(3000 - position - 1))
      << "the rest of the play was skipped";
  EXPECT_EQ(player.Position(), 3000);
}

// A float source reaches the sink as the 16-bit source it was made from: full scale at 1.0.
TEST_F(SoundTest, AFloatSourcePlaysEveryFrameAtItsLevel) {
  constexpr std::int32_t kFrames = 2 * 44100;
  test::WaveRecipe recipe;
  recipe.formatTag = 3;
  recipe.bitsPerSample = 32;
  for (std::int32_t i = 0; i < kFrames; ++i) {
    const auto [left, right] = test::TracedFrame(i);
    for (const float sample : {left / 32767.0f, right / 32767.0f}) {
      std::uint32_t bits = 0;
      std::memcpy(&bits, &sample, sizeof bits);
      test::PutLe32(recipe.data, bits);
    }
  }
  test::WriteFile(dir.File("source.wav"), test::BuildWave(recipe));
  player.SetFileName(dir.File("source.wav"));
  player.Open();
  const std::vector<std::int32_t> heard = Record([&] { player.Play(); });
  const test::Run run = test::LongestRun(heard);
  ASSERT_GT(run.length, 0u) << "nothing reached the sink";
  EXPECT_EQ(heard[run.at], 0);
  EXPECT_EQ(run.length, static_cast<std::size_t>(kFrames));
  ExpectOnlyEchoesOutside(heard, run, 0, kFrames);
}

}  // namespace
}  // namespace k7
