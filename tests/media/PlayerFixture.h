#pragma once
// A real Player over a silent output whose clock the test advances, playing a generated file.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "media/PlaybackOutput.h"
#include "media/Player.h"
#include "support/WaveFixture.h"

namespace k7::test {

class ManualClock : public Clock {
 public:
  std::int64_t NowMicros() const override { return now; }
  void AdvanceMs(std::int64_t ms) { now += ms * 1000; }
  std::int64_t now = 1'000'000;
};

// Notifications are counted when posted and delivered only by Deliver(), as the event loop would.
class PlayerFixture {
 public:
  explicit PlayerFixture(std::uint32_t lengthMs = 60000)
      : output(clock), player(output, [this](std::function<void()> task) {
          ++posted;
          queued.push_back(std::move(task));
        }) {
    WaveRecipe recipe;
    recipe.sampleRate = 1000;  // one frame per millisecond keeps positions exact
    recipe.channels = 1;
    recipe.data = Bytes(lengthMs * 2, 0);
    path = dir.File("source.wav");
    WriteFile(path, BuildWave(recipe));
    player.SetFileName(path);
  }
  // Advances the clock and lets the player notice the end of a playback.
  void Advance(std::int64_t ms) {
    clock.AdvanceMs(ms);
    player.Tick();
  }

  // Runs the queued notices as the event loop would; returns how many reached OnNotify.
  int Deliver() {
    int delivered = 0;
    const auto previous = player.OnNotify;
    player.OnNotify = [&] { ++delivered; };
    for (auto& task : std::exchange(queued, {})) task();
    player.OnNotify = previous;
    return delivered;
  }

  TempDir dir;
  std::string path;
  ManualClock clock;
  SilentOutput output;
  int posted = 0;
  std::vector<std::function<void()>> queued;
  Player player;
};

}  // namespace k7::test
