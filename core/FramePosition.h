#pragma once
// Milliseconds of playback position and sample frames: one rule for the player and the segment
// writer, so that a row plays exactly the frames it is written with.

#include <cstdint>

namespace k7 {

// ms × 0.001 × rate in double precision, truncated toward zero.
inline std::int64_t MsToFrame(std::int64_t ms, std::uint32_t sampleRate) {
  double d = static_cast<double>(ms);
  d = d * 0.001;
  d = d * static_cast<double>(sampleRate);
  return static_cast<std::int64_t>(d);
}

// The last millisecond whose frame has been reached. At rates of 1000 Hz and above every
// millisecond has a frame of its own, so a position set in milliseconds reads back unchanged.
inline std::int64_t FrameToMs(std::int64_t frame, std::uint32_t sampleRate) {
  if (sampleRate == 0 || frame <= 0) return 0;
  std::int64_t ms = frame * 1000 / sampleRate;
  while (MsToFrame(ms + 1, sampleRate) <= frame) ++ms;
  while (ms > 0 && MsToFrame(ms, sampleRate) > frame) --ms;
  return ms;
}

}  // namespace k7
