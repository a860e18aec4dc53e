#include "join/SineKernel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Bytes.h"

namespace k7 {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kFullScale = 32767.0;

void Store(std::uint8_t*& out, std::int16_t sample) {
  EncodeLe16(static_cast<std::uint16_t>(sample), out);
  out += 2;
}

}  // namespace

double SineArgument(const SineWave& wave, std::int64_t frameIndex) {
  const double n = static_cast<double>(frameIndex);
  const double k = std::trunc(n / wave.Period);
  const double r = n - k * wave.Period;
  return r / wave.Period * kTwoPi;
}

std::int16_t RoundSample(double y) {
  const double rounded = std::trunc(y > 0 ? y + 0.5 : y - 0.5);
  return static_cast<std::int16_t>(std::clamp(rounded, -kFullScale, kFullScale));
}

SamplePair SineFrame(const SineWave& wave, std::int64_t frameIndex) {
  if (wave.AllZero) return {0, 0};
  const double theta = SineArgument(wave, frameIndex);
  const double y1 = std::sin(theta + wave.StartPhase) * kFullScale * wave.Amplitude;
  const double y2 = std::sin(theta + wave.PhaseDifference + wave.StartPhase) * kFullScale * wave.Amplitude;
  return {wave.Channel1Zero ? std::int16_t{0} : RoundSample(y1),
          wave.Channel2Zero ? std::int16_t{0} : RoundSample(y2)};
}

void FillSineFrames(std::uint8_t* out, std::size_t frames, const SineWave& wave, std::int64_t firstIndex) {
  for (std::size_t i = 0; i < frames; ++i) {
    const SamplePair pair = SineFrame(wave, firstIndex + static_cast<std::int64_t>(i));
    Store(out, pair.first);
    if (wave.TwoChannels) Store(out, pair.second);
  }
}

}  // namespace k7
