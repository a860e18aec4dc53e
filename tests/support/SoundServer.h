#pragma once
// A PulseAudio daemon of the test's own, with a null sink whose monitor a recorder captures.
// Everything lives in a temporary directory; the daemon is stopped on destruction.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/WaveFixture.h"

namespace k7::test {

// Stops this whole process, every thread of it, for `duration`, as a machine too busy to run it
// would; a helper process continues it. Returns once continued.
void FreezeThisProcess(std::chrono::milliseconds duration);

class SoundServer {
 public:
  static constexpr const char* kSink = "k7test";

  SoundServer();
  ~SoundServer();
  bool running() const { return running_; }
  // Stops the daemon now, as a crash or a logout would.
  void Kill();
  // Stops the daemon for `duration` (SIGSTOP), as a server starved by a loaded machine, then
  // lets it go on; returns once it has been continued.
  void Freeze(std::chrono::milliseconds duration);
  // Stops the daemon (SIGSTOP) until Continue, as a server that hangs; returns at once. The
  // destructor continues a daemon still stopped.
  void Suspend();
  void Continue();

  // The recorder's command line: the sink's monitor as raw 16-bit stereo 44100 Hz on stdout.
  static std::string RecorderCommand();
  // Starts recording the sink's monitor into a file; returns once the recorder is listening.
  void StartRecording();
  // Returns once the recording ends in `quiet` of silence after a sound and holds at least as
  // much as the sink has played since recording began: all that was played before the call has
  // been recorded by then, however late the recorder writes.
  void AwaitQuietAfterSound(std::chrono::milliseconds quiet);
  // Stops the recorder and returns what it captured, as interleaved samples.
  std::vector<std::int16_t> StopRecording();
  // What the recorder has captured so far, as interleaved samples; it records on.
  std::vector<std::int16_t> Recorded() const;

 private:
  TempDir dir_;
  bool running_ = false;
  bool suspended_ = false;
  pid_t recorder_ = -1;
  std::chrono::steady_clock::time_point recordingSince_;
};

}  // namespace k7::test
