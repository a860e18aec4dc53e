// How long the sound output takes to go while the sound server is stopped or the disk hangs, at
// each stage of a play, through a real sound server (its own PulseAudio daemon with a null
// sink). The goal is 100 ms for each; the closing test proves only that the output goes while
// the hang lasts. Rounds: the first argument (9 unless given).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "media/OutputHangs.h"
#include "media/SoundTrace.h"

namespace {

constexpr double kGoalMs = 100;

// Milliseconds each close of `rounds` outputs took, every one of them closed under `hang`;
// empty when the hang could not be arranged.
std::vector<double> CloseTimes(const k7::test::Hang& hang, const std::string& source, k7::test::SoundServer& server,
                               int rounds) {
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    k7::SteadyClock clock;
    const std::shared_ptr<k7::test::SlowDisk> disk = k7::test::SlowDisk::Make();
    auto output = std::make_unique<k7::PulseOutput>(clock, disk->Hook());
    auto player = std::make_unique<k7::Player>(*output, nullptr);
    player->SetFileName(source);
    player->Open();
    const bool arranged = k7::test::PlayForHalfASecond(*player) && hang.arrange(*player, *output, server, *disk);
    const double seconds = k7::bench::Seconds([&] {
      player.reset();
      output.reset();
    });
    k7::test::Lift(server, *disk);
    k7::test::AwaitCondition([&] { return disk.use_count() == 1; });
    if (!arranged) return {};
    times.push_back(seconds * 1000);
  }
  std::sort(times.begin(), times.end());
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = k7::bench::Rounds(argc, argv);
  k7::test::SoundServer server;
  if (!server.running()) {
    std::cerr << "no PulseAudio daemon could be started\n";
    return 1;
  }
  k7::test::TempDir dir;
  const std::string source = dir.File("source.wav");
  k7::test::WriteTracedSource(source, 20 * 44100);
  int status = 0;
  for (const k7::test::Hang& hang : k7::test::OutputHangs()) {
    const std::vector<double> times = CloseTimes(hang, source, server, rounds);
    if (times.empty()) {
      std::cout << hang.name << ": the hang could not be arranged\n";
      status = 1;
      continue;
    }
    std::printf("%s: close min/median/max %.1f/%.1f/%.1f ms over %zu closes%s\n", hang.name, times.front(),
                times[times.size() / 2], times.back(), times.size(),
                times.back() < kGoalMs ? "" : " (the 100 ms goal missed)");
  }
  return status;
}
