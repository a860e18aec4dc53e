#pragma once
// The reads behind a source's picture, as plain functions for a worker to run: the summary of
// the whole source, and the frames themselves for zooms finer than it. Any thread; each opens
// the file on its own and touches nothing but what it is given.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/WaveSummary.h"

namespace k7 {

struct SourceSamples {
  std::string Path;
  std::int64_t DataStart = 0;  // byte offset of frame 0
  std::int64_t FrameCount = 0;
  PcmLayout Layout;
};

// Fills `summary` (made for the source's layout and frame count) block by block, then
// finishes it whatever happens. Done, EndOfFile (the source is shorter than its header says),
// Cancelled (once `cancel` is set, at the next buffer) or ReadError.
ScanResult SummariseSource(const SourceSamples& source, WaveSummary& summary,
                           const std::atomic<bool>* cancel = nullptr);

// The peaks of the first two channels of every frame in [first, first + count), read from the
// file (for zooms finer than the summary's fine level). Empty when the file cannot be read;
// shorter when it ends early or `cancel` is set.
std::vector<LanePeak> ReadFramePeaks(const SourceSamples& source, std::int64_t first, std::int64_t count,
                                     const std::atomic<bool>* cancel = nullptr);

}  // namespace k7
