#pragma once
// What a closing output must not wait for: a stopped sound server and a disk that does not
// answer, alone and together, at each stage of a play. Shared by the closing test, which proves
// that the output goes while the hang lasts, and by the benchmark that times it.

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "media/Player.h"
#include "media/PulseOutput.h"
#include "media/SlowDisk.h"
#include "support/SoundServer.h"

namespace k7::test {

// Waits for `done`, for at most half a minute; returns whether it came.
inline bool AwaitCondition(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

struct Hang {
  const char* name;
  // Done to a play that has been heard for a while, just before the output is destroyed;
  // returns whether the hang is in place. Lift lets go of it.
  std::function<bool(Player&, PulseOutput&, SoundServer&, SlowDisk&)> arrange;
};

// Lets go of whatever a hang holds up.
inline void Lift(SoundServer& server, SlowDisk& disk) {
  disk.LetGo();
  server.Continue();
}

// Plays the file `player` has open, and returns once half a second of it has been heard.
inline bool PlayForHalfASecond(Player& player) {
  player.Play();
  return AwaitCondition([&] { return player.Position() >= 500; });
}

// Stop and play again: the output's thread then starts a stream, waiting for the server or the
// disk when either hangs.
inline bool PlayAgain(Player& player, PulseOutput& output) {
  player.Stop();
  player.Play();
  return AwaitCondition([&] { return output.Progress().play == 2; });
}

inline std::vector<Hang> OutputHangs() {
  return {
      {"playingOnAStoppedServer",
       [](Player&, PulseOutput&, SoundServer& server, SlowDisk&) {
         server.Suspend();
         return true;
       }},
      {"pausedOnAStoppedServer",
       [](Player& player, PulseOutput&, SoundServer& server, SlowDisk&) {
         server.Suspend();
         player.Pause();
         return true;
       }},
      {"startingOnAStoppedServer",
       [](Player& player, PulseOutput& output, SoundServer& server, SlowDisk&) {
         server.Suspend();
         return PlayAgain(player, output);
       }},
      {"readingFromAHungDiskOnAStoppedServer",
       [](Player&, PulseOutput&, SoundServer& server, SlowDisk& disk) {
         disk.HoldFrom(0);
         disk.AwaitHolding();
         server.Suspend();
         return true;
       }},
      {"startingOnAHungDisk",
       [](Player& player, PulseOutput& output, SoundServer&, SlowDisk& disk) {
         disk.HoldFrom(0);
         disk.AwaitHolding();
         return PlayAgain(player, output);
       }},
  };
}

}  // namespace k7::test
