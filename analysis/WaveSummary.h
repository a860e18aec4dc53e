#pragma once
// A digest of a source small enough to keep for a whole recording and fast enough to draw from
// at every zoom: the lowest and highest sample of each drawn channel (the first two) over
// blocks of frames, at a fine level and at a coarse level 256 times wider. It is filled by one
// thread, block by block in file order, while others read what is ready.

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/BlockPeaks.h"

namespace k7 {

// A peak kept to 16 bits: the top half of the full 32-bit scale, the low end rounded down and
// the high end rounded up, so a kept peak never looks smaller than the samples it stands for.
struct LanePeak {
  std::int16_t Min = 0;
  std::int16_t Max = 0;
};

LanePeak ToLanePeak(const SamplePeak& peak);
SamplePeak ToSamplePeak(const LanePeak& peak);
// Widens `into` to cover `peak`.
void Merge(LanePeak& into, const LanePeak& peak);

inline constexpr int kMaxDrawnLanes = 2;
inline constexpr std::int64_t kCoarseFactor = 256;

// Picks the fine block: 256 frames, doubled until the fine level of `frameCount` frames fits
// `budgetBytes`.
std::int64_t FineFramesFor(std::int64_t frameCount, int lanes, std::size_t budgetBytes);

class WaveSummary {
 public:
  static constexpr std::size_t kFineBudgetBytes = std::size_t{32} << 20;

  WaveSummary(const PcmLayout& layout, std::int64_t frameCount, std::size_t fineBudgetBytes = kFineBudgetBytes);

  int Lanes() const { return lanes_; }
  int Channels() const { return channels_; }
  std::int64_t FrameCount() const { return frameCount_; }
  std::int64_t FineFrames() const { return fineFrames_; }
  std::int64_t CoarseFrames() const { return fineFrames_ * kCoarseFactor; }

  // For the filling thread: fine blocks from `firstBlock` on, Channels() entries per block (the
  // PeakSink of a scan with FineFrames() frames per block).
  void Add(std::int64_t firstBlock, std::span<const SamplePeak> peaks);
  // For the filling thread: no block follows (the scan ended, the file may have ended early).
  void Finish() { finished_.store(true, std::memory_order_release); }

  // The frames summarised so far, from frame 0; and whether the filling has ended.
  std::int64_t FramesReady() const;
  bool Finished() const { return finished_.load(std::memory_order_acquire); }

  // The lowest and highest sample of `lane` over the blocks that meet [first, last), of those
  // ready; nothing when none is.
  std::optional<LanePeak> PeakOver(int lane, std::int64_t first, std::int64_t last) const;

  std::size_t MemoryBytes() const;

 private:
  bool CoarseBlockComplete(std::int64_t coarse, std::int64_t blocksReady) const;

  int channels_;
  int lanes_;
  std::int64_t frameCount_;
  std::int64_t fineFrames_;
  std::vector<LanePeak> fine_;    // lanes_ entries per fine block
  std::vector<LanePeak> coarse_;  // lanes_ entries per coarse block
  std::atomic<std::int64_t> blocksReady_{0};
  std::atomic<bool> finished_{false};
};

}  // namespace k7
