#pragma once
// Where the player's sound goes: the sound server on a thread of its own, or a silent clock when
// there is none.
//
// Threads: an output's commands and Progress are called by the thread that owns it (the
// user-interface thread); they return at once, and Progress is cheap and never waits. A Clock
// may be read from any thread. A PlayTimeline is not shared by itself: its owner guards it.
// Ownership: the caller owns the output and the clock, and the clock outlives the output; Start
// shares the file with the output, which keeps it as long as it still reads from it.
// Locks: none here; SilentOutput takes none.

#include <cstdint>
#include <memory>
#include <string>

namespace k7 {

class SoundFile;

// Whether a play reaches a sound server: not known yet while the output connects, then heard or
// missing (a silent clock plays it instead, as when there is no server or it went away).
enum class SoundReach { Unknown, Heard, Missing };

// What an output has played of the play it was last told to start.
struct PlayProgress {
  std::uint64_t play = 0;   // the play these figures belong to; 0 before the first
  std::int64_t frames = 0;  // frames of the range heard so far
  bool finished = false;    // every frame of the range has been heard
  // Paused or finished, and `frames` is what was heard up to the pause, not a guess.
  bool settled = false;
  SoundReach reach = SoundReach::Unknown;
};

class PlaybackOutput {
 public:
  virtual ~PlaybackOutput() = default;
  // Starts play `play` (numbered upwards by the caller): frames [fromFrame, toFrame) of `file`.
  // The output reads the file from then on; the caller no longer touches its samples.
  virtual void Start(std::uint64_t play, std::shared_ptr<SoundFile> file, std::int64_t fromFrame,
                     std::int64_t toFrame) = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void Stop() = 0;
  virtual PlayProgress Progress() const = 0;
  // Why the latest play whose reach is Missing has no sound server, in words for the log.
  virtual std::string MissingReason() const { return {}; }
};

// Monotonic time in microseconds; the tests' clock is advanced by hand.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t NowMicros() const = 0;
};

class SteadyClock : public Clock {
 public:
  std::int64_t NowMicros() const override;
};

// The frames of one play as last measured, carried forward by the clock while running. A heard
// play is carried forward only up to the frames the server has handed to the device: the device
// plays those out even while the server or this program stands still, and nothing more, so the
// estimate stops where the sound stops; the next measurement replaces it, earlier or later.
class PlayTimeline {
 public:
  void Begin(std::uint64_t play, int sampleRate, std::int64_t totalFrames);
  // A new measurement: `frames` heard at `stampMicros`, moving on from there if `running`, up to
  // `delivered` (the frames the device has been given) at most.
  void Measure(std::int64_t frames, std::int64_t stampMicros, bool running, std::int64_t delivered);
  // The same, with the device given what it was given before.
  void Measure(std::int64_t frames, std::int64_t stampMicros, bool running) {
    Measure(frames, stampMicros, running, delivered_);
  }
  // Stops where the estimate is now; a silent play is then settled, a heard one waits for the
  // server's word.
  void Hold(std::int64_t nowMicros);
  void Run(std::int64_t nowMicros) { Measure(FramesAt(nowMicros), nowMicros, true); }
  // The last measurement is what was heard up to a pause.
  void Settle() { settled_ = true; }
  // Every frame has been heard.
  void Finish();
  // With no device behind it the timeline is the playback: it ends when the clock reaches the end.
  void SetSilent(bool silent) { silent_ = silent; }
  bool silent() const { return silent_; }
  void SetReach(SoundReach reach) { reach_ = reach; }

  std::int64_t FramesAt(std::int64_t nowMicros) const;
  PlayProgress ProgressAt(std::int64_t nowMicros) const;

 private:
  std::uint64_t play_ = 0;
  int sampleRate_ = 0;
  std::int64_t totalFrames_ = 0;
  std::int64_t frames_ = 0;
  std::int64_t delivered_ = 0;
  std::int64_t stampMicros_ = 0;
  bool running_ = false;
  bool finished_ = false;
  bool settled_ = false;
  bool silent_ = false;
  SoundReach reach_ = SoundReach::Unknown;
};

// Plays nothing but keeps time as a device would, so the transport works without sound.
class SilentOutput : public PlaybackOutput {
 public:
  explicit SilentOutput(const Clock& clock) : clock_(clock) {}
  void Start(std::uint64_t play, std::shared_ptr<SoundFile> file, std::int64_t fromFrame,
             std::int64_t toFrame) override;
  void Pause() override { timeline_.Hold(clock_.NowMicros()); }
  void Resume() override { timeline_.Run(clock_.NowMicros()); }
  void Stop() override { timeline_.Hold(clock_.NowMicros()); }
  PlayProgress Progress() const override { return timeline_.ProgressAt(clock_.NowMicros()); }

 private:
  const Clock& clock_;
  PlayTimeline timeline_;
};

}  // namespace k7
