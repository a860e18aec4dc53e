#pragma once
// A player over a real sound server, driven as the window drives it: ticks and queued notices.
// The reader under it reads from a disk the test can slow down.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "media/Player.h"
#include "media/PulseOutput.h"
#include "media/SlowDisk.h"
#include "media/SoundTrace.h"
#include "support/SoundServer.h"

namespace k7::test {

// Where in the recorded `samples` the play of a source of `frames` traced frames was heard whole,
// from its first frame on and in order; a failure of the test when it was not.
inline Run WholePlay(const std::vector<std::int16_t>& samples, std::int32_t frames) {
  const std::vector<std::int32_t> heard = TracedIndices(samples);
  const Run run = LongestRun(heard);
  EXPECT_GT(run.length, 0u) << "nothing reached the sink";
  if (run.length == 0) return run;
  EXPECT_EQ(heard[run.at], 0);
  EXPECT_EQ(run.length, static_cast<std::size_t>(frames));
  return run;
}

class SoundTest : public testing::Test {
 protected:
  using Steady = std::chrono::steady_clock;


  // Ticks until the play completes; the caller's thread stands in for the window's.
  void RunUntilNotified(Steady::duration limit = std::chrono::seconds(30),
                        const std::function<void()>& meanwhile = nullptr) {
    const auto deadline = Steady::now() + limit;
    while (!notified && Steady::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      player.Tick();
      for (const std::function<void()>& task : std::exchange(posted, {})) task();
      if (meanwhile) meanwhile();
    }
    ASSERT_TRUE(notified) << "the playback never completed";
  }

  // Records while `play` starts a play, until it completes and the sink has gone quiet; returns
  // the interleaved samples that reached the sink.
  std::vector<std::int16_t> RecordSamples(const std::function<void()>& play,
                                          const std::function<void()>& meanwhile = nullptr) {
    server.StartRecording();
    play();
    RunUntilNotified(std::chrono::seconds(30), meanwhile);
    server.AwaitQuietAfterSound(std::chrono::milliseconds(300));
    return server.StopRecording();
  }
  // The same as the source indices of the audible frames.
  std::vector<std::int32_t> Record(const std::function<void()>& play,
                                   const std::function<void()>& meanwhile = nullptr) {
    return TracedIndices(RecordSamples(play, meanwhile));
  }

  SoundServer server;
  TempDir dir;
  SteadyClock clock;
  std::shared_ptr<SlowDisk> disk = SlowDisk::Make();
  PulseOutput output{clock, disk->Hook()};
  bool notified = false;
  std::vector<std::function<void()>> posted;  // run by RunUntilNotified, as the event loop would
  Player player{output, [this](std::function<void()> task) { posted.push_back(std::move(task)); }};

  void SetUp() override {
    ASSERT_TRUE(server.running()) << "no PulseAudio daemon could be started";
    player.OnNotify = [this] { notified = true; };
  }
};

}  // namespace k7::test
