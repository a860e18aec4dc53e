#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <map>

#include "media/AudioDeviceOutput.h"
#include "media/Player.h"
#include "support/SoundServer.h"

namespace k7 {
namespace {

using Clock = std::chrono::steady_clock;

// Every frame of the source is unique and never silent: left counts up, right counts blocks.
std::pair<std::int16_t, std::int16_t> SourceFrame(std::int32_t index) {
  return {static_cast<std::int16_t>(1000 + (index & 0x3FFF)), static_cast<std::int16_t>(-1000 - (index >> 14))};
}

std::int32_t SourceIndex(std::int16_t left, std::int16_t right) {
  const std::int32_t low = left - 1000;
  const std::int32_t high = -1000 - right;
  if (low < 0 || low > 0x3FFF || high < 0 || high > 64) return -1;
  return (high << 14) | low;
}

TEST(SoundOutput, PlaysExactlyTheRangeThroughARealSoundServer) {
  test::SoundServer server;
  ASSERT_TRUE(server.running()) << "no PulseAudio daemon could be started";

  test::TempDir dir;
  test::WaveSpec recipe;
  for (std::int32_t i = 0; i < 3 * 44100; ++i) {
    const auto [left, right] = SourceFrame(i);
    test::PutLe16(recipe.data, static_cast<std::uint16_t>(left));
    test::PutLe16(recipe.data, static_cast<std::uint16_t>(right));
  }
  test::WriteFile(dir.File("source.wav"), test::BuildWave(recipe));

  SteadyClock clock;
  AudioDeviceOutput output(clock);
  bool notified = false;
  Player player(output, [&] { notified = true; });
  player.SetFileName(dir.File("source.wav"));
  player.Open();

  server.StartRecording();
  player.SetStartPos(1000);
  player.SetEndPos(2000);
  player.Play();
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (!notified && Clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    player.Tick();
  }
  ASSERT_TRUE(notified) << "the playback never completed";
  EXPECT_EQ(player.Position(), 2000);
  const auto settle = Clock::now() + std::chrono::milliseconds(300);
  while (Clock::now() < settle) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const std::vector<std::int16_t> recorded = server.StopRecording();

  // The longest run of consecutive source frames is the range, whole; anything else audible is
  // the null sink repeating a few milliseconds of what it already played.
  std::vector<std::int32_t> indices;
  for (std::size_t i = 0; i + 1 < recorded.size(); i += 2) {
    if (recorded[i] != 0 || recorded[i + 1] != 0) indices.push_back(SourceIndex(recorded[i], recorded[i + 1]));
  }
  ASSERT_FALSE(indices.empty()) << "nothing reached the sink";
  std::size_t bestStart = 0, bestLength = 0;
  for (std::size_t i = 0; i < indices.size();) {
    std::size_t j = i + 1;
    while (j < indices.size() && indices[j] == indices[j - 1] + 1 && indices[j] >= 0) ++j;
    if (j - i > bestLength) {
      bestStart = i;
      bestLength = j - i;
    }
    i = j;
  }
  EXPECT_EQ(indices[bestStart], 44100);
  EXPECT_EQ(bestLength, 44100u);
  std::size_t others = 0;
  for (std::size_t i = 0; i < indices.size(); ++i) {
    if (i >= bestStart && i < bestStart + bestLength) continue;
    ++others;
    EXPECT_GE(indices[i], 44100) << "a frame from before the range was heard";
    EXPECT_LT(indices[i], 88200) << "a frame from after the range was heard";
  }
  EXPECT_LE(others, 1764u) << "more than 40 ms repeated";
}

}  // namespace
}  // namespace k7
