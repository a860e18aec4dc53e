#include "join/SineKernel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/Bytes.h"
#include "core/ParallelFor.h"

namespace k7 {
namespace {

constexpr double kFullScale = 32767.0;

// The fast sine: Cody-Waite reduction by π in three parts (twice the parts of π/2 whose first
// two have 33 significant bits, so q × part is exact for |q| < 2^20) to r in [-π/2, π/2], where
// sin(x) = ±sin(r), then one odd Taylor polynomial to degree 21, whose truncation error
// (< 2e-18) is far below rounding. Arguments beyond kFastLimit go to std::sin.
constexpr double kFastLimit = 1e5;
constexpr double kOneOverPi = 0x1.45f306dc9c883p-2;
constexpr double kPiPart1 = 0x1.921fb54400000p+1;
constexpr double kPiPart2 = 0x1.0b4611a600000p-33;
constexpr double kPiPart3 = 0x1.3198a2e037073p-68;
constexpr double kRoundingMagic = 0x1.8p52;  // adding it rounds to a whole number

// A rounded sample is decided by which side of k + 0.5 the value lies. Where the fast value
// lies this close to such a boundary, std::sin decides. The fast sine's error, fused or not, is
// below 1e-15 of full scale, so the margin leaves a wide berth.
constexpr double kBoundaryMargin = 1e-9;
constexpr std::size_t kBatch = 256;
constexpr std::size_t kRunFrames = 16 * kBatch;  // the batches a thread takes at a time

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

// a × b + c, in one rounding where the processor fuses them.
template <bool kFused>
[[gnu::always_inline]] inline double MulAdd(double a, double b, double c) {
  if constexpr (kFused) {
    return __builtin_fma(a, b, c);
  } else {
    return a * b + c;
  }
}

// sin(x) for |x| <= kFastLimit, to within a few units in the last place.
template <bool kFused>
[[gnu::always_inline]] inline double FastSin(double argument) {
  // Beyond the limit the result is not used; the clamp keeps q a small whole number.
  const double x = std::min(std::max(argument, -kFastLimit), kFastLimit);
  const double q = (x * kOneOverPi + kRoundingMagic) - kRoundingMagic;
  const double r = ((x - q * kPiPart1) - q * kPiPart2) - q * kPiPart3;
  const double r2 = r * r;
  double s = InverseFactorial(21);
  s = MulAdd<kFused>(s, r2, -InverseFactorial(19));
  s = MulAdd<kFused>(s, r2, InverseFactorial(17));
  s = MulAdd<kFused>(s, r2, -InverseFactorial(15));
  s = MulAdd<kFused>(s, r2, InverseFactorial(13));
  s = MulAdd<kFused>(s, r2, -InverseFactorial(11));
  s = MulAdd<kFused>(s, r2, InverseFactorial(9));
  s = MulAdd<kFused>(s, r2, -InverseFactorial(7));
  s = MulAdd<kFused>(s, r2, InverseFactorial(5));
  s = MulAdd<kFused>(s, r2, -InverseFactorial(3));
  const double value = MulAdd<kFused>(r * r2, s, r);
  // An odd q is half a turn on: the sine's sign turns.
  return (static_cast<std::int32_t>(q) & 1) != 0 ? -value : value;
}

// The sample of one channel for a batch: fast values rounded in vector loops; the few that lie
// near a rounding boundary (or whose argument is beyond the fast range) recomputed with std::sin,
// the scalar pass skipped where the vector check found none.
[[gnu::always_inline]] inline void RoundBatch(const double* argument, const double* fast, std::int16_t* out,
                                              std::size_t frames, double amplitude) {
  double y[kBatch];
  std::int32_t recheck[kBatch];
  std::int32_t anyRecheck = 0;
  for (std::size_t i = 0; i < kBatch; ++i) {
    y[i] = fast[i] * kFullScale * amplitude;
    const double magnitude = std::fabs(y[i]);
    const bool near = std::fabs(magnitude - std::floor(magnitude) - 0.5) < kBoundaryMargin;
    recheck[i] = near || !(std::fabs(argument[i]) <= kFastLimit);
    anyRecheck |= recheck[i];
  }
  for (std::size_t i = 0; i < kBatch; ++i) out[i] = RoundSample(y[i]);
  if (anyRecheck == 0) return;
  for (std::size_t i = 0; i < frames; ++i) {
    if (recheck[i] != 0) out[i] = RoundSample(std::sin(argument[i]) * kFullScale * amplitude);
  }
}

// The frames stored, channel 1 then channel 2 when `twoChannels`, little-endian.
[[gnu::always_inline]] inline void StoreFrames(std::uint8_t* out, const std::int16_t* channel1,
                                               const std::int16_t* channel2, std::size_t frames, bool twoChannels) {
  if constexpr (std::endian::native == std::endian::little) {
    if (!twoChannels) {
      std::memcpy(out, channel1, frames * 2);
      return;
    }
    for (std::size_t i = 0; i < frames; ++i) {
      const std::uint32_t frame = static_cast<std::uint16_t>(channel1[i]) |
                                  static_cast<std::uint32_t>(static_cast<std::uint16_t>(channel2[i])) << 16;
      std::memcpy(out + 4 * i, &frame, 4);
    }
  } else {
    for (std::size_t i = 0; i < frames; ++i) {
      EncodeLe16(static_cast<std::uint16_t>(channel1[i]), out);
      out += 2;
      if (twoChannels) {
        EncodeLe16(static_cast<std::uint16_t>(channel2[i]), out);
        out += 2;
      }
    }
  }
}

// Up to kBatch frames: the arguments exactly as the formula has them, their fast sines and
// samples in loops the compiler can vectorise, then the frames stored.
template <bool kFused>
[[gnu::always_inline]] inline void FillBatchWith(std::uint8_t* out, std::size_t frames, const SineWave& wave,
                                                 std::int64_t firstIndex) {
  // Copies, so that no store through `out` can be taken to change them.
  const SineWave w = wave;
  double first[kBatch];
  double second[kBatch];
  double sinFirst[kBatch];
  double sinSecond[kBatch];
  // Whole numbers below 2^53 add exactly, so base + i is the frame index as a double.
  const double base = static_cast<double>(firstIndex);
  double theta[kBatch];
  for (std::size_t i = 0; i < kBatch; ++i) {
    theta[i] = Theta(base + static_cast<double>(static_cast<std::int32_t>(i)), w.Period);
    first[i] = theta[i] + w.StartPhase;
  }
  for (std::size_t i = 0; i < kBatch; ++i) sinFirst[i] = FastSin<kFused>(first[i]);
  std::int16_t channel1[kBatch];
  std::int16_t channel2[kBatch];
  RoundBatch(first, sinFirst, channel1, frames, w.Amplitude);
  // Without a phase difference (the usual case) θ + 0 is θ: the second channel's arguments, and
  // so its samples, are the first's.
  if (w.TwoChannels && w.PhaseDifference == 0) {
    std::copy_n(channel1, kBatch, channel2);
  } else if (w.TwoChannels) {
    for (std::size_t i = 0; i < kBatch; ++i) second[i] = theta[i] + w.PhaseDifference + w.StartPhase;
    for (std::size_t i = 0; i < kBatch; ++i) sinSecond[i] = FastSin<kFused>(second[i]);
    RoundBatch(second, sinSecond, channel2, frames, w.Amplitude);
  }
  if (w.Channel1Zero) std::fill_n(channel1, frames, std::int16_t{0});
  if (w.Channel2Zero) std::fill_n(channel2, frames, std::int16_t{0});
  StoreFrames(out, channel1, channel2, frames, w.TwoChannels);
}

// For processors with AVX2 and FMA, and for every other x86-64 (or another processor).
#if defined(__x86_64__)
__attribute__((target("avx2,fma"))) void FillBatchFused(std::uint8_t* out, std::size_t frames, const SineWave& wave,
                                                        std::int64_t firstIndex) {
  FillBatchWith<true>(out, frames, wave, firstIndex);
}

bool HasAvx2AndFma() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return has;
}
#endif

void FillBatchPlain(std::uint8_t* out, std::size_t frames, const SineWave& wave, std::int64_t firstIndex) {
  FillBatchWith<false>(out, frames, wave, firstIndex);
}

void FillBatch(std::uint8_t* out, std::size_t frames, const SineWave& wave, std::int64_t firstIndex) {
#if defined(__x86_64__)
  if (HasAvx2AndFma()) {
    FillBatchFused(out, frames, wave, firstIndex);
    return;
  }
#endif
  FillBatchPlain(out, frames, wave, firstIndex);
}

using BatchFill = void (*)(std::uint8_t* out, std::size_t frames, const SineWave& wave, std::int64_t firstIndex);

void FillFrames(std::uint8_t* out, std::size_t frames, const SineWave& wave, std::int64_t firstIndex, BatchFill fill) {
  const std::size_t frameBytes = wave.TwoChannels ? 4 : 2;
  if (wave.AllZero) {
    std::memset(out, 0, frames * frameBytes);
    return;
  }
  // Every frame depends on its index alone, so batches can be made side by side. The threads
  // take them a run at a time: one taking of a shared index per batch would cost a tenth of
  // the batch where two processors pass its cache line to and fro.
  const std::size_t runs = (frames + kRunFrames - 1) / kRunFrames;
  ParallelFor(runs, [&](std::size_t run) {
    const std::size_t end = std::min(frames, (run + 1) * kRunFrames);
    for (std::size_t from = run * kRunFrames; from < end; from += kBatch) {
      const std::size_t count = std::min(kBatch, end - from);
      fill(out + from * frameBytes, count, wave, firstIndex + static_cast<std::int64_t>(from));
    }
  });
}

}  // namespace

void FillSineFrames(std::uint8_t* out, std::size_t frames, const SineWave& wave, std::int64_t firstIndex) {
  FillFrames(out, frames, wave, firstIndex, FillBatch);
}

void FillSineFramesPlain(std::uint8_t* out, std::size_t frames, const SineWave& wave, std::int64_t firstIndex) {
  FillFrames(out, frames, wave, firstIndex, FillBatchPlain);
}

}  // namespace k7
