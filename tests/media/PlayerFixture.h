#pragma once
// A real Player over a silent output whose clock the test advances, playing a generated file.

#include <string>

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
  explicit PlayerFixture(std::uint32_t lengthMs = 60000) : output(clock), player(output, [this] { ++posted; }) {
    WaveSpec recipe;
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

  TempDir dir;
  std::string path;
  ManualClock clock;
  SilentOutput output;
  int posted = 0;
  Player player;
};

}  // namespace k7::test
