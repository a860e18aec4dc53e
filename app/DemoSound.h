#pragma once
// A short demonstration source made in code: tones and bursts shaped like speech, separated by
// silences, with the segment each sound gives (its edges and a quarter second either side).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace k7 {

inline constexpr std::uint32_t kDemoSampleRate = 44100;
inline constexpr int kDemoChannels = 2;

struct DemoSegment {
  std::int32_t StartMs;
  std::int32_t EndMs;
  std::string Title;
};

// The demonstration's length in frames.
std::int64_t DemoFrames();

// The segments a list file of the demonstration holds, in order.
std::vector<DemoSegment> DemoSegments();

// 16-bit interleaved stereo samples of frames [firstFrame, firstFrame + block.size() / 2).
// Every frame is computed on its own, so blocks can be made in any order and size.
void RenderDemo(std::int64_t firstFrame, std::span<std::int16_t> block);

}  // namespace k7
