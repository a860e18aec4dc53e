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

void PlayTimeline::Begin(std::uint64_t play, int sampleRate, std::int64_t totalFrames) {
  *this = PlayTimeline();
  play_ = play;
  sampleRate_ = sampleRate;
  totalFrames_ = std::max<std::int64_t>(0, totalFrames);
}

void PlayTimeline::Measure(std::int64_t frames, std::int64_t nowMicros, bool running) {
  // A measurement never takes back what the clock already showed: positions only move forward.
  frames_ = std::max(frames, FramesAt(nowMicros));
  stampMicros_ = nowMicros;
  running_ = running;
}

void PlayTimeline::Finish() {
  frames_ = totalFrames_;
  running_ = false;
  finished_ = true;
}

std::int64_t PlayTimeline::FramesAt(std::int64_t nowMicros) const {
  std::int64_t frames = frames_;
  if (running_ && nowMicros > stampMicros_) frames += (nowMicros - stampMicros_) * sampleRate_ / 1'000'000;
  return std::min(frames, totalFrames_);
}

PlayProgress PlayTimeline::ProgressAt(std::int64_t nowMicros) const {
  const std::int64_t frames = FramesAt(nowMicros);
  return {play_, frames, finished_ || (silent_ && frames >= totalFrames_)};
}

void SilentOutput::Start(std::uint64_t play, std::shared_ptr<SoundFile> file, std::int64_t fromFrame,
                         std::int64_t toFrame) {
  timeline_.Begin(play, file->sampleRate(), toFrame - fromFrame);
  timeline_.SetSilent(true);
  timeline_.Run(clock_.NowMicros());
}

}  // namespace k7
