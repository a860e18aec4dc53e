/*
 * Turns one measured position and a clock into the progress of a play. Begin clears the timeline,
 * Measure stores frames, stamp and running state, and FramesAt extrapolates from them for
 * ProgressAt and Hold. SilentOutput::Start needs no server: it marks the play silent and runs it
 * from now.
 */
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

void PlayTimeline::Measure(std::int64_t frames, std::int64_t stampMicros, bool running, std::int64_t delivered) {
  frames_ = std::clamp<std::int64_t>(frames, 0, totalFrames_);
  delivered_ = delivered;
  stampMicros_ = stampMicros;
  running_ = running;
  settled_ = false;
}

// Measure clears `settled_`, so it is set afterwards. Only a silent play settles at once; a heard
// one stays unsettled here.
void PlayTimeline::Hold(std::int64_t nowMicros) {
  Measure(FramesAt(nowMicros), nowMicros, false);
  settled_ = silent_;
}

void PlayTimeline::Finish() {
  frames_ = totalFrames_;
  running_ = false;
  finished_ = true;
  settled_ = true;
}

std::int64_t PlayTimeline::FramesAt(std::int64_t nowMicros) const {
  std::int64_t frames = frames_;
  if (running_ && nowMicros > stampMicros_) {
    // At 44100 Hz, 500000 microseconds past frame 44100 gives 66150; a heard play with 60000
    // delivered stops at 60000, a silent one does not.
    const std::int64_t ahead = frames_ + (nowMicros - stampMicros_) * sampleRate_ / 1'000'000;
    frames = std::max(frames_, silent_ ? ahead : std::min(ahead, delivered_));
  }
  return std::min(frames, totalFrames_);
}

PlayProgress PlayTimeline::ProgressAt(std::int64_t nowMicros) const {
  const std::int64_t frames = FramesAt(nowMicros);
  const bool finished = finished_ || (silent_ && frames >= totalFrames_);
  return {play_, frames, finished, settled_ || finished, reach_};
}

void SilentOutput::Start(std::uint64_t play, std::shared_ptr<SoundFile> file, std::int64_t fromFrame,
                         std::int64_t toFrame) {
  timeline_.Begin(play, file->sampleRate(), toFrame - fromFrame);
  timeline_.SetSilent(true);
  timeline_.Run(clock_.NowMicros());
}

}  // namespace k7
