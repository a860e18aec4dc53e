// Playback through a real sound server (its own PulseAudio daemon with a null sink): the time
// from Play to the first frame reaching the sink, and how far the position the player reports
// strays from what the sink's monitor recorded at the same moment.
#include <QCoreApplication>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include "media/PulseOutput.h"
#include "media/Player.h"
#include "support/SoundServer.h"

extern char** environ;

namespace {

using Steady = std::chrono::steady_clock;
constexpr double kRate = 44100;

double Since(Steady::time_point origin, Steady::time_point t) { return std::chrono::duration<double>(t - origin).count(); }

// Reads the recorder's output as it arrives, noting when each piece came.
class TimedRecorder {
 public:
  TimedRecorder() {
    int ends[2];
    if (pipe(ends) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    const std::string command = k7::test::SoundServer::RecorderCommand();
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    posix_spawnp(&pid_, "sh", &actions, nullptr, const_cast<char**>(argv), environ);
    close(ends[1]);
    reader_ = std::thread([this, fd = ends[0]] {
      std::vector<std::int16_t> piece(2048);
      for (;;) {
        const ssize_t n = read(fd, piece.data(), piece.size() * 2);
        if (n <= 0) break;
        std::lock_guard lock(mutex_);
        samples_.insert(samples_.end(), piece.begin(), piece.begin() + n / 2);
        arrivals_.push_back({Steady::now(), samples_.size() / 2});
      }
      close(fd);
    });
  }
  void Stop() {
    kill(pid_, SIGINT);
    waitpid(pid_, nullptr, 0);
    reader_.join();
  }
  // The wall time at which recorded frame `frame` reached us.
  Steady::time_point TimeOf(std::size_t frame) const {
    for (const auto& [time, framesSoFar] : arrivals_) {
      if (framesSoFar > frame) {
        return time - std::chrono::microseconds(static_cast<long>((framesSoFar - 1 - frame) * 1e6 / kRate));
      }
    }
    return arrivals_.back().first;
  }
  const std::vector<std::int16_t>& samples() const { return samples_; }

 private:
  pid_t pid_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::vector<std::int16_t> samples_;
  std::vector<std::pair<Steady::time_point, std::size_t>> arrivals_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  k7::test::SoundServer server;
  if (!server.running()) {
    std::cerr << "no PulseAudio daemon could be started\n";
    return 1;
  }
  // A rising ramp: the left sample names the frame (every 4th), so the recording tells the place.
  k7::test::TempDir dir;
  k7::test::WaveRecipe recipe;
  constexpr int kFrames = 5 * 44100;
  for (int i = 0; i < kFrames; ++i) {
    const auto left = static_cast<std::uint16_t>(1 + i / 8);
    k7::test::PutLe16(recipe.data, left);
    k7::test::PutLe16(recipe.data, left);
  }
  k7::test::WriteFile(dir.File("ramp.wav"), k7::test::BuildWave(recipe));

  k7::SteadyClock clock;
  k7::PulseOutput output(clock);
  bool notified = false;
  k7::Player player(output, [&](const std::function<void()>&) { notified = true; });
  player.SetFileName(dir.File("ramp.wav"));
  player.Open();

  TimedRecorder recorder;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const Steady::time_point play = Steady::now();
  player.Play();
  std::vector<std::pair<Steady::time_point, std::int32_t>> reported;
  Steady::time_point nextSample = play;
  while (!notified && Steady::now() < play + std::chrono::seconds(20)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    player.Tick();
    if (Steady::now() >= nextSample) {
      reported.push_back({Steady::now(), player.Position()});
      nextSample += std::chrono::milliseconds(50);
    }
  }
  const double completion = Since(play, Steady::now());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  recorder.Stop();

  const std::vector<std::int16_t>& samples = recorder.samples();
  std::size_t first = 0;
  while (first * 2 < samples.size() && samples[first * 2] == 0) ++first;
  if (first * 2 >= samples.size()) {
    std::cerr << "nothing was recorded\n";
    return 1;
  }
  std::cout << "Play to the first frame at the sink's monitor: " << Since(play, recorder.TimeOf(first)) * 1000
            << " ms (the monitor's own latency of about 10 ms included)\n";
  std::cout << "Play to the completion notice: " << completion * 1000 << " ms for 5000 ms of sound\n";

  // At each moment a position was reported, the frame the monitor delivered then.
  double sum = 0;
  double worst = 0;
  int count = 0;
  std::size_t frame = first;
  for (const auto& [time, positionMs] : reported) {
    while ((frame + 1) * 2 < samples.size() && recorder.TimeOf(frame + 1) <= time) ++frame;
    if (recorder.TimeOf(frame) > time || positionMs <= 0 || positionMs >= 5000) continue;
    // Past the ramp's end the monitor holds silence, which names no place: the recorder's arrival
    // times can run a few ms early, so a last reading may meet it.
    if (samples[frame * 2] == 0) continue;
    const double recordedMs = (samples[frame * 2] - 1) * 8 * 1000.0 / kRate;
    const double stray = positionMs - recordedMs;
    sum += stray;
    worst = std::max(worst, std::fabs(stray));
    ++count;
  }
  std::cout << "reported position minus recorded position over " << count << " readings: mean " << sum / count
            << " ms, worst " << worst << " ms\n";
  return 0;
}
