#pragma once
// Milliseconds, sample frames and CUE frames: every conversion between them, each named by its
// rounding, and the minutes:seconds texts. The writer, the player, the band, detection and the
// marks files all convert here, so a row plays, shows and writes the same frames.

#include <cstdint>
#include <limits>
#include <string>

namespace k7 {

// ms × 0.001 × rate in double precision, truncated toward zero: the frame a position or a row's
// edge in milliseconds stands for, wherever it is written, played or drawn.
// A frame past the 64-bit range (a crafted rate and time) is the range's end, with its sign.
inline std::int64_t MsToFrameTruncated(std::int64_t ms, std::uint32_t sampleRate) {
  double d = static_cast<double>(ms);
  d = d * 0.001;
  d = d * static_cast<double>(sampleRate);
  constexpr double kPastRange = 9223372036854775808.0;  // 2^63, which no int64 reaches
  if (d >= kPastRange) return std::numeric_limits<std::int64_t>::max();
  if (d <= -kPastRange) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);
}

// The last millisecond whose MsToFrameTruncated frame has been reached (0 at or before the first
// frame). At rates of 1000 Hz and above every millisecond has a frame of its own, so a position
// set in milliseconds reads back unchanged. Past 2^53 frames or milliseconds, where a double
// holds no longer every whole number, FrameToMsDown (and below, FrameToMsUp) is the answer.
std::int64_t FrameToMsReached(std::int64_t frame, std::uint32_t sampleRate);

// The first millisecond whose MsToFrameTruncated frame is at or after `frame`.
std::int64_t FrameToFirstMsFrom(std::int64_t frame, std::uint32_t sampleRate);

// Exact integer rules, for lengths and for the times detection reports; a result past the
// 64-bit range (frames or milliseconds of a size past 2^62) is the range's end. A length in
// milliseconds as whole frames: ms × rate / 1000 rounded down (for ms ≥ 0).
std::int64_t MsToFramesDown(std::int64_t ms, std::uint32_t sampleRate);
// frame × 1000 / rate rounded down (where a span starts) and up (where it ends), frame ≥ 0.
std::int64_t FrameToMsDown(std::int64_t frame, std::uint32_t sampleRate);
std::int64_t FrameToMsUp(std::int64_t frame, std::uint32_t sampleRate);

// CUE sheets count time in frames of 1/75 s.
inline constexpr int kCueFramesPerSecond = 75;
// ms × 75 / 1000 and CUE frames × 1000 / 75, each rounded to the nearest, halves up.
std::int64_t MsToCueFrames(std::int64_t ms);
std::int64_t CueFramesToMs(std::int64_t frames);

// Whole minutes, the seconds within the minute and the milliseconds within the second, each
// truncated toward zero (a negative time has every part negative or zero).
struct ClockParts {
  std::int64_t Minutes = 0;
  std::int64_t Seconds = 0;
  std::int64_t Millis = 0;
};
ClockParts ClockPartsOf(std::int64_t ms);

// "M : S" without padding, as the status line and the log show a time.
std::string SpacedMinutesSeconds(std::int64_t ms);
// "m:ss", then a point and the first `decimals` (1 to 3) digits of the millisecond when
// decimals is above 0: as the ruler and the progress show a time (ms ≥ 0).
std::string MinutesSecondsText(std::int64_t ms, int decimals = 0);
// "m:ss" of a whole number of seconds (seconds ≥ 0).
std::string MinutesSecondsOfSeconds(std::int64_t seconds);

}  // namespace k7
