/*
 * Runs a private PulseAudio daemon through shell commands, captures its null sink's monitor with
 * parec and turns the captured file into samples. The constructor changes environment variables of
 * the whole process, so clients started afterwards look for this daemon. Recording has an order:
 * StartRecording creates the file and sets the start time that AwaitQuietAfterSound measures from,
 * and StopRecording ends the recorder before reading the file. Freezing and suspending signal the
 * process named in the daemon's pid file.
 */
#include "support/SoundServer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

extern char** environ;

namespace k7::test {
namespace {

int Shell(const std::string& command) { return std::system(command.c_str()); }

// A file that is missing or can't be examined counts as empty, so StartRecording can poll before
// the recorder's shell has created it.
std::uintmax_t FileSize(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

}  // namespace

SoundServer::SoundServer() {
  // The daemon and our client find each other through these; nothing touches the user's own.
  setenv("XDG_RUNTIME_DIR", dir_.File("run").c_str(), 1);
  setenv("HOME", dir_.path().c_str(), 1);
  // PULSE_SERVER would take precedence over the socket in the runtime directory and lead clients
  // to another server.
  unsetenv("PULSE_SERVER");
  Shell("mkdir -p '" + dir_.File("run") + "'");
  // norewinds: without it every stream on a null sink stalls for a second or two.
  const std::string start = std::string("pulseaudio -n -D --exit-idle-time=-1 --disallow-exit ") +
                            "-L 'module-native-protocol-unix auth-anonymous=1' " +
                            "-L 'module-null-sink sink_name=" + kSink + " norewinds=1' 2>/dev/null";
  // On failure running_ stays false, which is how a caller learns that there is no daemon to use.
  if (Shell(start) != 0) return;
  // Up to 100 tries with 50 ms between them: about five seconds of sleeping, plus the time pactl
  // itself takes.
  for (int attempt = 0; attempt < 100 && !running_; ++attempt) {
    running_ = Shell("pactl info >/dev/null 2>&1") == 0;
    if (!running_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (running_) running_ = Shell(std::string("pactl set-default-sink ") + kSink) == 0;
}

SoundServer::~SoundServer() {
  // A stopped process can't act on a request to quit, so the daemon is continued before Kill.
  if (suspended_) Continue();
  // recorder_ is -1 when nothing records, and kill() with pid -1 signals every process it may
  // reach, so StopRecording must run only with a live recorder.
  if (recorder_ > 0) StopRecording();
  Kill();
}

void SoundServer::Kill() {
  Shell("pulseaudio --kill 2>/dev/null");
  running_ = false;
}

namespace {

// Runs `command` in a shell of its own and waits for it to end.
void RunHelper(const std::string& command) {
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t helper = -1;
  if (posix_spawnp(&helper, "sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return;
  int status = 0;
  // A signal can interrupt the wait; only then is it repeated, so the helper is reaped before the
  // caller goes on.
  while (waitpid(helper, &status, 0) < 0 && errno == EINTR) {
  }
}

// Writes the milliseconds as three separate digits to keep leading zeros: 1050 ms gives "1.050",
// not "1.50". Expects a duration that isn't negative.
std::string Seconds(std::chrono::milliseconds duration) {
  return std::to_string(duration.count() / 1000) + "." + std::to_string(duration.count() % 1000 / 100) +
         std::to_string(duration.count() % 100 / 10) + std::to_string(duration.count() % 10);
}

}  // namespace

void FreezeThisProcess(std::chrono::milliseconds duration) {
  const std::string self = std::to_string(getpid());
  // The continuing signal has to come from the helper, since a stopped process can't wake itself.
  // The semicolons let it be sent even if the sleep fails.
  RunHelper("kill -STOP " + self + "; sleep " + Seconds(duration) + "; kill -CONT " + self);
}

void SoundServer::Freeze(std::chrono::milliseconds duration) {
  const std::string pid = "$(cat '" + dir_.File("run/pulse/pid") + "')";
  // The && skips the sleep when the daemon couldn't be stopped; the final kill -CONT runs either
  // way.
  RunHelper("kill -STOP " + pid + " && sleep " + Seconds(duration) + "; kill -CONT " + pid);
}

void SoundServer::Suspend() {
  Shell("kill -STOP $(cat '" + dir_.File("run/pulse/pid") + "')");
  suspended_ = true;
}

void SoundServer::Continue() {
  Shell("kill -CONT $(cat '" + dir_.File("run/pulse/pid") + "')");
  suspended_ = false;
}

std::string SoundServer::RecorderCommand() {
  // exec replaces the shell with parec, so the pid kept in recorder_ is the recorder's own and
  // SIGINT reaches it directly.
  return std::string("exec parec --raw --format=s16le --rate=44100 --channels=2 --latency-msec=10 -d ") + kSink +
         ".monitor";
}

void SoundServer::StartRecording() {
  const std::string command = RecorderCommand() + " > '" + dir_.File("recording.raw") + "'";
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  posix_spawnp(&recorder_, "sh", nullptr, nullptr, const_cast<char**>(argv), environ);
  // Nothing may play before the recorder hears the sink: once connected it records the sink's
  // silence at once, so its first bytes say it is listening.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (FileSize(dir_.File("recording.raw")) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  recordingSince_ = std::chrono::steady_clock::now();
}

void SoundServer::AwaitQuietAfterSound(std::chrono::milliseconds quiet) {
  constexpr std::size_t kFrameBytes = 4;
  // Multiplying before dividing keeps precision, and scaling by the frame size last gives whole
  // frames: 200 ms is 8820 frames, or 35280 bytes.
  const auto quietBytes = static_cast<std::size_t>(quiet.count()) * 44100 / 1000 * kFrameBytes;
  const auto called = std::chrono::steady_clock::now();
  const auto playedBytes =
      static_cast<std::size_t>(std::chrono::duration_cast<std::chrono::milliseconds>(called - recordingSince_).count()) *
      44100 / 1000 * kFrameBytes;
  // When the 30 seconds run out the method returns normally with its condition unmet, so a caller
  // learns of it only from the samples.
  const auto deadline = called + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    const Bytes bytes = ReadFile(dir_.File("recording.raw"));
    // A short file may end in silence merely because the recorder is behind, with the sound still
    // to come, so its tail isn't judged yet.
    if (bytes.size() < playedBytes + quietBytes) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    const auto lastSound = std::find_if(bytes.rbegin(), bytes.rend(), [](std::uint8_t byte) { return byte != 0; });
    const auto silentBytes = static_cast<std::size_t>(lastSound - bytes.rbegin());
    // A recording of nothing but zeros reaches rend() and doesn't count: a sound must come before
    // the silence.
    if (lastSound != bytes.rend() && silentBytes >= quietBytes) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::vector<std::int16_t> SoundServer::StopRecording() {
  kill(recorder_, SIGINT);
  int status = 0;
  // Once the recorder has exited it writes no more, so Recorded reads the finished file.
  waitpid(recorder_, &status, 0);
  recorder_ = -1;
  return Recorded();
}

std::vector<std::int16_t> SoundServer::Recorded() const {
  const Bytes bytes = ReadFile(dir_.File("recording.raw"));
  // Halving the size drops an odd last byte, which a file read while still being written can have.
  std::vector<std::int16_t> samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  }
  return samples;
}

}  // namespace k7::test
