#include "core/Timing.h"

#include <cmath>
#include <cstdio>

namespace k7 {
namespace {

constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::int64_t kMsPerMinute = 60 * kMsPerSecond;

constexpr std::int64_t kLongest = std::numeric_limits<std::int64_t>::max();
// Past 2^53 a double no longer holds every frame: the double rule then steps by more than one,
// and only the exact integer rule has an answer (a crafted header's, never a recording's).
constexpr std::int64_t kExactInDouble = std::int64_t{1} << 53;

// (x × per + add) / of, worked in 128 bits so that no product overflows, and the quotient held
// to the 64-bit range (x ≥ 0, add ≥ 0, of > 0).
std::int64_t ScaledDown(std::int64_t x, std::int64_t per, std::int64_t add, std::int64_t of) {
  __extension__ using Wide = __int128;
  const Wide quotient = (static_cast<Wide>(x) * per + add) / of;
  return quotient > kLongest ? kLongest : static_cast<std::int64_t>(quotient);
}

// x × per / of rounded to the nearest, halves up (x ≥ 0).
std::int64_t NearestRatio(std::int64_t x, std::int64_t per, std::int64_t of) { return ScaledDown(x, 2 * per, of, 2 * of); }

}  // namespace

std::int64_t FrameToMsReached(std::int64_t frame, std::uint32_t sampleRate) {
  if (sampleRate == 0 || frame <= 0) return 0;
  std::int64_t ms = FrameToMsDown(frame, sampleRate);
  if (frame > kExactInDouble || ms > kExactInDouble) return ms;
  while (ms < kLongest && MsToFrameTruncated(ms + 1, sampleRate) <= frame) ++ms;
  while (ms > 0 && MsToFrameTruncated(ms, sampleRate) > frame) --ms;
  return ms;
}

std::int64_t FrameToFirstMsFrom(std::int64_t frame, std::uint32_t sampleRate) {
  // Exact for a frame past 2^53, where the double's rounding would need many steps to mend.
  std::int64_t ms = frame > 0 ? FrameToMsUp(frame, sampleRate)
                              : static_cast<std::int64_t>(std::ceil(static_cast<double>(frame) * 1000.0 / sampleRate));
  if (frame > kExactInDouble || ms > kExactInDouble) return ms;
  while (ms > 0 && MsToFrameTruncated(ms - 1, sampleRate) >= frame) --ms;
  while (ms < kLongest && MsToFrameTruncated(ms, sampleRate) < frame) ++ms;
  return ms;
}

std::int64_t MsToFramesDown(std::int64_t ms, std::uint32_t sampleRate) {
  return ScaledDown(ms, sampleRate, 0, kMsPerSecond);
}

std::int64_t FrameToMsDown(std::int64_t frame, std::uint32_t sampleRate) {
  return ScaledDown(frame, kMsPerSecond, 0, sampleRate);
}

std::int64_t FrameToMsUp(std::int64_t frame, std::uint32_t sampleRate) {
  return ScaledDown(frame, kMsPerSecond, std::int64_t{sampleRate} - 1, sampleRate);
}

// 20 ms is 1.5 CUE frames and gives 2.
std::int64_t MsToCueFrames(std::int64_t ms) { return NearestRatio(ms, kCueFramesPerSecond, kMsPerSecond); }

std::int64_t CueFramesToMs(std::int64_t frames) { return NearestRatio(frames, kMsPerSecond, kCueFramesPerSecond); }

ClockParts ClockPartsOf(std::int64_t ms) {
  return {ms / kMsPerMinute, ms % kMsPerMinute / kMsPerSecond, ms % kMsPerSecond};
}

std::string SpacedMinutesSeconds(std::int64_t ms) {
  const ClockParts parts = ClockPartsOf(ms);
  return std::to_string(parts.Minutes) + " : " + std::to_string(parts.Seconds);
}

std::string MinutesSecondsText(std::int64_t ms, int decimals) {
  static constexpr int kDivisors[] = {1000, 100, 10, 1};
  std::string text = MinutesSecondsOfSeconds(ms / kMsPerSecond);
  if (decimals <= 0) return text;
  const int shown = decimals > 3 ? 3 : decimals;
  char fraction[8];
  // The divisor cuts digits off without rounding, and the zero padding keeps leading zeros: 61034
  // ms with 2 decimals is "1:01.03".
  std::snprintf(fraction, sizeof fraction, ".%0*lld", shown, static_cast<long long>(ms % kMsPerSecond / kDivisors[shown]));
  return text + fraction;
}

// Minutes run on past the hour: 3661 seconds is "61:01".
std::string MinutesSecondsOfSeconds(std::int64_t seconds) {
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
  return text;
}

}  // namespace k7
