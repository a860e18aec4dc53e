#pragma once
// Playback through the PulseAudio server, driven from a thread of its own. Commands are queued
// and applied there in order, one at a time; the user-interface thread only queues them and reads
// the progress, so it never waits for the server. The reader reads each play ahead into a ring,
// and the server's client thread feeds the stream from the ring, so neither a busy window nor a
// slow disk leaves a gap while the ring holds; when it runs dry, silence plays and is counted.
// With no server, or when it goes away mid-play, the play goes on as a silent clock, and its
// progress says the sound is missing (MissingReason says why); each play tries the server again.
//
// Threads: the commands and Progress are called by the thread that owns the output (the
// user-interface thread); misses may be read by any thread. The output's thread applies the commands, owns the connection to the
// server and measures the play; the reader has a thread of its own; the server's client thread
// runs the connection's callbacks, which reach this object only through Wake.
// Ownership: the output owns its thread, the reader and, on its thread, the connection. The
// destructor returns within a few milliseconds whatever the server or the disk does: every wait
// of the output's thread ends once `quitting_` is set, the connection stops the client thread
// before it goes, and a reader held up by the disk is left to end on its own.
// Locks: the server's loop lock, then `mutex_`; `mutex_` is never held while taking another, and
// the reader's and the ring's own locks are taken while holding neither.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "media/PlaybackOutput.h"
#include "media/PulseConnection.h"
#include "media/ReadAhead.h"

namespace k7 {

class PulseOutput : public PlaybackOutput {
 public:
  // `beforeBlock` runs on the reader thread before each block it reads (see ReadAhead).
  explicit PulseOutput(const Clock& clock, ReadAhead::BlockHook beforeBlock = nullptr);
  ~PulseOutput() override;  // ends any play and the threads; safe in any state
  PulseOutput(const PulseOutput&) = delete;
  PulseOutput& operator=(const PulseOutput&) = delete;

  void Start(std::uint64_t play, std::shared_ptr<SoundFile> file, std::int64_t fromFrame,
             std::int64_t toFrame) override;
  void Pause() override;
  void Resume() override;
  void Stop() override;
  PlayProgress Progress() const override;
  std::string MissingReason() const override;

  // Since the output was made: how often the server asked for frames that the reader had not
  // delivered yet, and how many silent frames played in their place; and how often the server
  // ran dry of its own, for a silence it does not measure (see MissCounter).
  struct Misses {
    std::uint64_t count = 0;
    std::int64_t silentFrames = 0;
    std::uint64_t serverUnderflows = 0;
  };
  Misses misses() const {
    return {misses_.misses.load(), misses_.silentFrames.load(), misses_.serverUnderflows.load()};
  }

 private:
  struct Command {
    enum class Kind { Start, Pause, Resume, Stop, Quit } kind;
    std::uint64_t play = 0;
    std::shared_ptr<SoundFile> file;
    std::int64_t fromFrame = 0;
    std::int64_t toFrame = 0;
    // The clock when the command was given: a pause, a resume or a stop of a silent play takes
    // effect then, however late this thread comes to it.
    std::int64_t givenMicros = 0;
  };

  void Queue(Command command);
  void Run();
  // Takes the next command, or nothing when it is time to measure the play again.
  bool NextCommand(Command& command);
  void Apply(Command& command);
  void StartPlay(Command& command);
  // Reads the server's clock for the play, and notices a server that has gone.
  void Measure();
  // Closes the stream and stops reading for it.
  void EndStream();
  void Wake();

  const Clock& clock_;
  std::atomic<bool> quitting_{false};  // set once by the destructor: every wait gives up
  MissCounter misses_;
  ReadAhead reader_;
  mutable std::mutex mutex_;  // guards what follows; held only to copy or change a few fields
  std::condition_variable wake_;
  std::deque<Command> queue_;
  PlayTimeline timeline_;
  std::string missingReason_;  // why the latest play that went silent has no server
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
