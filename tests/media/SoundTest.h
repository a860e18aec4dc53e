#pragma once
// A player over a real sound server, driven as the window drives it: ticks and queued notices.
// The reader under it reads from a disk the test can slow down.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "media/Player.h"
#include "media/PulseOutput.h"
#include "media/SlowDisk.h"
#include "media/SoundTrace.h"
#include "support/SoundServer.h"

namespace k7::test {

class SoundTest : public testing::Test {
 protected:
  using Steady = std::chrono::steady_clock;

  void SetUp() override { ASSERT_TRUE(server.running()) << "no PulseAudio daemon could be started"; }

  // Ticks until the play completes; the caller's thread stands in for the window's.
  void RunUntilNotified(Steady::duration limit = std::chrono::seconds(30),
                        const std::function<void()>& meanwhile = nullptr) {
    const auto deadline = Steady::now() + limit;
    while (!notified && Steady::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      player.Tick();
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
  Player player{output, [this](const std::function<void()>&) { notified = true; }};
};

}  // namespace k7::test
