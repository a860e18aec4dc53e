// The plain polynomial, which processors without fused multiply-adds take, against the formula
// sample for sample, as the test of FillSineFrames proves the fused one on processors with them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "join/SineKernel.h"
#include "support/ReferenceSine.h"

namespace k7 {
namespace {

// Two comparisons per wave: the plain kernel must give the same bytes as FillSineFrames, and its
// samples must equal the reference. Together they tie both kernels to the formula.
TEST(FillSineFramesPlain, EqualsTheFormulaAndTheDispatchedKernel) {
  const double periods[] = {44.1, 44100.0 / 997.3, 4, 8000.0 / 30000, 96000 / 1e-3, -44100.0 / 250, 48000 / 123456.789};
  const double levels[] = {0, -6, -60, 3};
  const double phases[] = {0, 90, -45, 720.5, 100000};
  for (const double period : periods) {
    for (const double level : levels) {
      for (const double phase : phases) {
        SineWave wave;
        wave.Amplitude = std::pow(10.0, level * 0.05);
        wave.StartPhase = phase * 0.0174;
        wave.PhaseDifference = -phase * 0.0313;
        wave.Period = period;
        wave.TwoChannels = true;
        // Three more than 2048, so blocks of 4, 8 or 16 frames leave a remainder to compare.
        constexpr std::size_t kFrames = 2051;
        // The absolute value keeps the start at zero or later for the negative period. A period of
        // 44.1 starts at frame 43085, and the remainder keeps long periods below 100000000.
        const std::int64_t first = static_cast<std::int64_t>(std::fabs(period) * 977) % 100000000;
        std::vector<std::uint8_t> plain(kFrames * 4);
        std::vector<std::uint8_t> dispatched(kFrames * 4);
        FillSineFramesPlain(plain.data(), kFrames, wave, first);
        FillSineFrames(dispatched.data(), kFrames, wave, first);
        // Compared as whole buffers before the reference loop, so a difference between the kernels
        // is reported with its period, level and phase.
        ASSERT_EQ(plain, dispatched) << "period " << period << ", level " << level << ", phase " << phase;
        for (std::size_t i = 0; i < kFrames; ++i) {
          const auto sample = [&](std::size_t at) {
            return static_cast<std::int16_t>(plain[at] | plain[at + 1] << 8);
          };
          // A frame is four bytes: the first channel's word starts at 4 × i and the second's two
          // bytes later.
          const std::int16_t samples[2] = {sample(4 * i), sample(4 * i + 2)};
          const std::int64_t frame = first + static_cast<std::int64_t>(i);
          ASSERT_EQ(samples[0], test::ReferenceSample(wave, frame, false)) << "period " << period << ", frame " << frame;
          ASSERT_EQ(samples[1], test::ReferenceSample(wave, frame, true)) << "period " << period << ", frame " << frame;
        }
      }
    }
  }
}

}  // namespace
}  // namespace k7
