#include "join/SineKernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Bytes.h"
#include "core/ParallelFor.h"

namespace k7 {
namespace {

constexpr double kFullScale = 32767.0;

// The fast sine: Cody-Waite reduction by π/2 in three parts (the first two with 33 significant
// bits, so q × part is exact for |q| < 2^20), then Taylor series on [-π/4, π/4] to degree 17/18,
// whose truncation error (< 1e-19) is far below rounding. Arguments beyond kFastLimit go to std::sin.
constexpr double kFastLimit = 1e5;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kPiOver2Part1 = 0x1.921fb54400000p+0;
constexpr double kPiOver2Part2 = 0x1.0b4611a600000p-34;
constexpr double kPiOver2Part3 = 0x1.3198a2e037073p-69;
constexpr double kRoundingMagic = 0x1.8p52;  // adding it rounds to a whole number

// A rounded sample is decided by which side of k + 0.5 the value lies. Where the fast value
// lies this close to such a boundary, std::sin decides. The fast sine's error is below 1e-15 of
// full scale, so the margin leaves a wide berth.
constexpr double kBoundaryMargin = 1e-9;
constexpr std::size_t kBatch = 256;

// θ of frame number n (a whole number, as a double): its place within its period, in radians.
[[gnu::always_inline]] inline double Theta(double n, double period) {
  const double k = std::trunc(n / period);
  return (n - k * period) / period * kTwoPi;
}

// Rounded half away from zero and held within ±32767 (a level above 0 dB saturates).
[[gnu::always_inline]] inline std::int16_t RoundSample(double y) {
  const double rounded = std::trunc(y > 0 ? y + 0.5 : y - 0.5);
  return static_cast<std::int16_t>(std::min(std::max(rounded, -kFullScale), kFullScale));
}

constexpr double InverseFactorial(int n) {
  double f = 1;
  for (int i = 2; i <= n; ++i) f *= i;
  return 1.0 / f;
}

// sin(x) for |x| <= kFastLimit, to within a few units in the last place.
[[gnu::always_inline]] inline double FastSin(double argument) {
  // Beyond the limit the result is not used; the clamp keeps q a small whole number.
  const double x = std::min(std::max(argument, -kFastLimit), kFastLimit);
  const double q = (x * kTwoOverPi + kRoundingMagic) - kRoundingMagic;
  const double r = ((x - q * kPiOver2Part1) - q * kPiOver2Part2) - q * kPiOver2Part3;
  const double r2 = r * r;
  double s = InverseFactorial(17);
  s = s * r2 - InverseFactorial(15);
  s = s * r2 + InverseFactorial(13);
  s = s * r2 - InverseFactorial(11);
  s = s * r2 + InverseFactorial(9);
  s = s * r2 - InverseFactorial(7);
  s = s * r2 + InverseFactorial(5);
  s = s * r2 - InverseFactorial(3);
  s = r + r * r2 * s;
  double c = InverseFactorial(18);
  c = c * r2 - InverseFactorial(16);
  c = c * r2 + InverseFactorial(14);
  c = c * r2 - InverseFactorial(12);
  c = c * r2 + InverseFactorial(10);
  c = c * r2 - InverseFactorial(8);
  c = c * r2 + InverseFactorial(6);
  c = c * r2 - InverseFactorial(4);
  c = c * r2 + InverseFactorial(2);
  c = 1.0 - r2 * c;
  // Quadrant q mod 4 picks sin, cos, -sin or -cos of r.
  const auto quadrant = static_cast<std::int32_t>(q);
  const double value = (quadrant & 1) != 0 ? c : s;
  return (quadrant & 2) != 0 ? -value : value;
}

// The sample of one channel for a batch: fast values rounded in vector loops; the few that lie
// near a rounding boundary (or whose argument is beyond the fast range) recomputed with std::sin.
[[gnu::always_inline]] inline void RoundBatch(const double* argument, const double* fast, std::int16_t* out,
                                              std::size_t frames, double amplitude) {
  double y[kBatch];
  std::int32_t recheck[kBatch];
  for (std::size_t i = 0; i < kBatch; ++i) {
    y[i] = fast[i] * kFullScale * amplitude;
    const double magnitude = std::fabs(y[i]);
    const bool near = std::fabs(magnitude - std::floor(magnitude) - 0.5) < kBoundaryMargin;
    recheck[i] = near || !(std::fabs(argument[i]) <= kFastLimit);
  }
  for (std::size_t i = 0; i < kBatch; ++i) out[i] = RoundSample(y[i]);
  for (std::size_t i = 0; i < frames; ++i) {
    if (recheck[i] != 0) out[i] = RoundSample(std::sin(argument[i]) * kFullScale * amplitude);
  }
}

// Up to kBatch frames: the arguments exactly as the formula has them, their fast sines and
// samples in loops the compiler can vectorise, then the frames stored.
__attribute__((target_clones("avx2", "default")))
void FillBatch(std::uint8_t* out, std::size_t frames, const SineWave& wave, std::int64_t firstIndex) {
  double first[kBatch];
  double second[kBatch];
  double sinFirst[kBatch];
  double sinSecond[kBatch];
  // Whole numbers below 2^53 add exactly, so base + i is the frame index as a double.
  const double base = static_cast<double>(firstIndex);
  for (std::size_t i = 0; i < kBatch; ++i) {
    const double theta = Theta(base + static_cast<double>(static_cast<std::int32_t>(i)), wave.Period);
    first[i] = theta + wave.StartPhase;
    second[i] = theta + wave.PhaseDifference + wave.StartPhase;
  }
  for (std::size_t i = 0; i < kBatch; ++i) sinFirst[i] = FastSin(first[i]);
  for (std::size_t i = 0; i < kBatch; ++i) sinSecond[i] = FastSin(second[i]);
  std::int16_t channel1[kBatch];
  std::int16_t channel2[kBatch];
  RoundBatch(first, sinFirst, channel1, frames, wave.Amplitude);
  RoundBatch(second, sinSecond, channel2, frames, wave.Amplitude);
  if (wave.Channel1Zero) std::fill_n(channel1, frames, std::int16_t{0});
  if (wave.Channel2Zero) std::fill_n(channel2, frames, std::int16_t{0});
  for (std::size_t i = 0; i < frames; ++i) {
    EncodeLe16(static_cast<std::uint16_t>(channel1[i]), out);
    out += 2;
    if (wave.TwoChannels) {
      EncodeLe16(static_cast<std::uint16_t>(channel2[i]), out);
      out += 2;
    }
  }
}

}  // namespace

void FillSineFrames(std::uint8_t* out, std::size_t frames, const SineWave& wave, std::int64_t firstIndex) {
  const std::size_t frameBytes = wave.TwoChannels ? 4 : 2;
  if (wave.AllZero) {
    std::memset(out, 0, frames * frameBytes);
    return;
  }
  // Every frame depends on its index alone, so batches can be made side by side.
  const std::size_t batches = (frames + kBatch - 1) / kBatch;
  ParallelFor(batches, [&](std::size_t batch) {
    const std::size_t from = batch * kBatch;
    const std::size_t count = std::min(kBatch, frames - from);
    FillBatch(out + from * frameBytes, count, wave, firstIndex + static_cast<std::int64_t>(from));
  });
}

}  // namespace k7
