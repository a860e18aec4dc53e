/*
 * Keeps silent stretches in stream order with a running total of the silence before each, so one
 * binary search turns a stream position into a play position.
 */
#include "media/StreamGaps.h"

#include <algorithm>

namespace k7 {

void StreamGaps::Add(std::int64_t at, std::int64_t frames) {
  if (frames <= 0) return;
  if (!gaps_.empty() && gaps_.back().at + gaps_.back().frames == at) {
    gaps_.back().frames += frames;  // silence on silence is one gap
    return;
  }
  const std::int64_t silentBefore = gaps_.empty() ? 0 : gaps_.back().silentBefore + gaps_.back().frames;
  gaps_.push_back({at, frames, silentBefore});
}

const StreamGaps::Gap* StreamGaps::GapBefore(std::int64_t streamFrame) const {
  const auto after = std::upper_bound(gaps_.begin(), gaps_.end(), streamFrame,
                                      [](std::int64_t frame, const Gap& gap) { return frame <= gap.at; });
  return after == gaps_.begin() ? nullptr : &*(after - 1);
}

std::int64_t StreamGaps::PlayFrames(std::int64_t streamFrames) const {
  const Gap* gap = GapBefore(streamFrames);
  if (gap == nullptr) return streamFrames;
  // One gap of 50 at 100: 120 gives 120 - 0 - 20 = 100, and 200 gives 200 - 0 - 50 = 150.
  return streamFrames - gap->silentBefore - std::min(streamFrames - gap->at, gap->frames);
}

bool StreamGaps::IsSilent(std::int64_t streamFrame) const {
  // The search is strict; the added one lets a gap starting exactly here match.
  const Gap* gap = GapBefore(streamFrame + 1);
  return gap != nullptr && streamFrame < gap->at + gap->frames;
}

}  // namespace k7
