#pragma once
// The sine rewrite's formula, step by step, written apart from the generator and its helpers:
// θ from the frame's place in its period, y = sin(θ + phases) × 32767 × A, rounded half away
// from zero. Levels above 0 dB are held at full scale, as the generator holds them.

#include <cmath>
#include <cstdint>

#include "join/SineKernel.h"

namespace k7::test {

inline std::int16_t ReferenceSample(const SineWave& wave, std::int64_t frame, bool secondChannel) {
  if (wave.AllZero || (secondChannel ? wave.Channel2Zero : wave.Channel1Zero)) return 0;
  const double n = static_cast<double>(frame);
  const double k = std::trunc(n / wave.Period);
  const double within = n - k * wave.Period;
  const double theta = within / wave.Period * (2.0 * 3.141592653589793);
  const double angle = secondChannel ? theta + wave.PhaseDifference + wave.StartPhase : theta + wave.StartPhase;
  const double y = std::sin(angle) * 32767.0 * wave.Amplitude;
  double rounded = y > 0 ? std::floor(y + 0.5) : std::ceil(y - 0.5);
  if (rounded > 32767) rounded = 32767;
  if (rounded < -32767) rounded = -32767;
  return static_cast<std::int16_t>(rounded);
}

}  // namespace k7::test
