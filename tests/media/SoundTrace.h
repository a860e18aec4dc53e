#pragma once
// Sources whose every frame says where it came from, and the reading of a recording of them:
// the left sample counts up, the right one counts blocks, and neither is ever silent.

#include <cstdint>
#include <string>
#include <vector>

#include "support/WaveFixture.h"

namespace k7::test {

inline std::pair<std::int16_t, std::int16_t> TracedFrame(std::int32_t index) {
  return {static_cast<std::int16_t>(1000 + (index & 0x3FFF)), static_cast<std::int16_t>(-1000 - (index >> 14))};
}

// The source index of a frame, or -1 for anything that is not a traced frame.
inline std::int32_t TracedIndex(std::int16_t left, std::int16_t right) {
  const std::int32_t low = left - 1000;
  const std::int32_t high = -1000 - right;
  if (low < 0 || low > 0x3FFF || high < 0 || high > 64) return -1;
  return (high << 14) | low;
}

// A 44100 Hz stereo wave of `frames` traced frames.
inline void WriteTracedSource(const std::string& path, std::int32_t frames) {
  WaveRecipe recipe;
  for (std::int32_t i = 0; i < frames; ++i) {
    const auto [left, right] = TracedFrame(i);
    PutLe16(recipe.data, static_cast<std::uint16_t>(left));
    PutLe16(recipe.data, static_cast<std::uint16_t>(right));
  }
  WriteFile(path, BuildWave(recipe));
}

// The source indices of the audible frames of interleaved stereo samples.
inline std::vector<std::int32_t> TracedIndices(const std::vector<std::int16_t>& samples) {
  std::vector<std::int32_t> indices;
  for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
    if (samples[i] != 0 || samples[i + 1] != 0) indices.push_back(TracedIndex(samples[i], samples[i + 1]));
  }
  return indices;
}

struct Run {
  std::size_t at = 0;      // where in the indices it begins
  std::size_t length = 0;  // how many consecutive source frames
};

// The longest run of consecutive source frames: what was played, whole. A gap or a repeat
// breaks it.
inline Run LongestRun(const std::vector<std::int32_t>& indices) {
  Run best;
  for (std::size_t i = 0; i < indices.size();) {
    std::size_t j = i + 1;
    while (j < indices.size() && indices[j] >= 0 && indices[j] == indices[j - 1] + 1) ++j;
    if (j - i > best.length) best = {i, j - i};
    i = j;
  }
  return best;
}

// The silent frames heard inside `run` (found in the indices of `samples`): a gap in the sound,
// which the indices alone do not show.
inline std::size_t SilenceWithin(const std::vector<std::int16_t>& samples, Run run) {
  std::size_t audible = 0;  // audible frames passed so far
  std::size_t silent = 0;
  std::size_t pending = 0;  // silent frames since the last audible one
  for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
    if (samples[i] == 0 && samples[i + 1] == 0) {
      if (audible > run.at) ++pending;
      continue;
    }
    if (audible > run.at && audible < run.at + run.length) silent += pending;
    pending = 0;
    ++audible;
  }
  return silent;
}

}  // namespace k7::test
