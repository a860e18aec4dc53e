#pragma once
// Where the player's sound goes: a real audio device, or a silent clock when there is none.
// Called on the user-interface thread only.

#include <cstdint>

namespace k7 {

class SoundFile;

class PlaybackOutput {
 public:
  virtual ~PlaybackOutput() = default;
  // Starts playing frames [fromFrame, toFrame) of `file` (end exclusive); returns at once.
  virtual void Start(SoundFile& file, std::int64_t fromFrame, std::int64_t toFrame) = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void Stop() = 0;
  // Microseconds of the range played since Start; held still while paused.
  virtual std::int64_t PlayedMicros() const = 0;
  // True once every frame of the range has been played out.
  virtual bool Finished() const = 0;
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

// Plays nothing but keeps time as a device would, so the transport works without sound.
class SilentOutput : public PlaybackOutput {
 public:
  explicit SilentOutput(const Clock& clock) : clock_(clock) {}
  void Start(SoundFile& file, std::int64_t fromFrame, std::int64_t toFrame) override;
  void Pause() override;
  void Resume() override;
  void Stop() override;
  std::int64_t PlayedMicros() const override;
  bool Finished() const override;

 private:
  const Clock& clock_;
  std::int64_t durationMicros_ = 0;
  std::int64_t playedBeforeMicros_ = 0;  // up to the last pause
  std::int64_t resumedAtMicros_ = 0;
  bool running_ = false;
};

}  // namespace k7
