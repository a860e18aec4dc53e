#pragma once
// Playback through the PulseAudio server, driven from a thread of its own. Commands are queued
// and applied there in order, one at a time; the user-interface thread only queues them and reads
// the progress, so it never waits for the server, and the samples are fed by the server's client
// thread, so a busy window leaves no gap. With no server, or when it goes away mid-play, the
// play goes on as a silent clock.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "media/PlaybackOutput.h"

namespace k7 {

class PulseConnection;

class PulseOutput : public PlaybackOutput {
 public:
  explicit PulseOutput(const Clock& clock);
  ~PulseOutput() override;  // ends any play and the thread; safe in any state
  PulseOutput(const PulseOutput&) = delete;
  PulseOutput& operator=(const PulseOutput&) = delete;

  void Start(std::uint64_t play, std::shared_ptr<SoundFile> file, std::int64_t fromFrame,
             std::int64_t toFrame) override;
  void Pause() override;
  void Resume() override;
  void Stop() override;
  PlayProgress Progress() const override;

 private:
  struct Command {
    enum class Kind { Start, Pause, Resume, Stop, Quit } kind;
    std::uint64_t play = 0;
    std::shared_ptr<SoundFile> file;
    std::int64_t fromFrame = 0;
    std::int64_t toFrame = 0;
  };

  void Queue(Command command);
  void Run();
  // Takes the next command, or nothing when it is time to measure the play again.
  bool NextCommand(Command& command);
  void Apply(Command& command);
  void StartPlay(Command& command);
  // Reads the server's clock for the play, and notices a server that has gone.
  void Measure();
  friend class PulseConnection;
  void Wake();

  const Clock& clock_;
  mutable std::mutex mutex_;  // guards what follows; held only to copy or change a few fields
  std::condition_variable wake_;
  std::deque<Command> queue_;
  PlayTimeline timeline_;
  bool measureNow_ = false;
  // Owned by the output's thread.
  std::unique_ptr<PulseConnection> connection_;
  bool playing_ = false;  // a play is under way on this thread (running or paused)
  bool paused_ = false;
  std::uint64_t seenAnswer_ = 0;      // the server's latest answer taken into the timeline
  std::uint64_t settlingAnswer_ = 0;  // the first answer given after the latest pause
  std::thread thread_;
};

}  // namespace k7
