#include <algorithm>
#include <chrono>

#include "media/PlaybackOutput.h"
#include "media/SoundFile.h"

namespace k7 {

std::int64_t SteadyClock::NowMicros() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SilentOutput::Start(SoundFile& file, std::int64_t fromFrame, std::int64_t toFrame) {
  const std::int64_t frames = std::max<std::int64_t>(0, toFrame - fromFrame);
  durationMicros_ = file.sampleRate() > 0 ? frames * 1'000'000 / file.sampleRate() : 0;
  playedBeforeMicros_ = 0;
  resumedAtMicros_ = clock_.NowMicros();
  running_ = true;
}

void SilentOutput::Pause() {
  if (!running_) return;
  playedBeforeMicros_ = PlayedMicros();
  running_ = false;
}

void SilentOutput::Resume() {
  if (running_) return;
  resumedAtMicros_ = clock_.NowMicros();
  running_ = true;
}

void SilentOutput::Stop() {
  playedBeforeMicros_ = PlayedMicros();
  running_ = false;
}

std::int64_t SilentOutput::PlayedMicros() const {
  const std::int64_t played =
      playedBeforeMicros_ + (running_ ? clock_.NowMicros() - resumedAtMicros_ : 0);
  return std::min(played, durationMicros_);
}

bool SilentOutput::Finished() const { return PlayedMicros() >= durationMicros_; }

}  // namespace k7
