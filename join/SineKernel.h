#pragma once
// The sine generator's inner loop. Every sample equals the plain formula computed with the C
// library's sin in double precision; the fast path only gets there sooner.

#include <cstddef>
#include <cstdint>

namespace k7 {

inline constexpr double kTwoPi = 2.0 * 3.141592653589793;  // the double nearest 2π

// What the generator needs, derived once per write from the sine numbers and the format.
struct SineWave {
  double Amplitude = 0;        // 10^(level × 0.05)
  double StartPhase = 0;       // radians
  double PhaseDifference = 0;  // radians
  double Period = 0;           // samples per cycle, not rounded; finite and not 0
  bool TwoChannels = false;    // else one sample per frame
  bool AllZero = false;
  bool Channel1Zero = false;
  bool Channel2Zero = false;
};

// Writes `frames` frames (little-endian, channel 1 then channel 2 when TwoChannels) of frames
// firstIndex, firstIndex + 1, ...; each sample equals the formula computed with std::sin.
// Processors with AVX2 and FMA take a fused polynomial; every other x86-64 the plain one.
void FillSineFrames(std::uint8_t* out, std::size_t frames, const SineWave& wave, std::int64_t firstIndex);
// The same by the plain polynomial on any processor, which FillSineFrames takes where fused
// multiply-adds are missing; the bytes are the same.
void FillSineFramesPlain(std::uint8_t* out, std::size_t frames, const SineWave& wave, std::int64_t firstIndex);

}  // namespace k7
