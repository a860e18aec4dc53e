#pragma once
// The levels of blocks measured around each channel's DC offset rather than around zero, so that
// a transfer sitting at +2 % of full scale (vinyl and tape transfers often do) has the levels of
// its clean copy: its silences are as quiet, its quiet passages no louder.
//
// A block is measured around the mean of the quiet blocks within kOffsetWindowBlocks on either
// side (those whose range, which no offset moves, is at most twice the quietest one's), when it
// lies away from zero by at least the quietest block's range: only an offset (or a wave far
// below the lowest notes) leaves quiet blocks on one side of zero. A window whose quiet blocks
// cross zero keeps the offset found last, 0 at first. The offset is found again every fifth of
// a second. An offset under kNegligibleOffsetDb is none, so that the levels of a
// clean source are exactly its peaks and mean squares.
// Blocks come out in order, kOffsetWindowBlocks after they go in (all of them by Finish).

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

#include "analysis/BlockPeaks.h"

namespace k7 {

inline constexpr std::int64_t kOffsetWindowBlocks = 200;
inline constexpr double kNegligibleOffsetDb = -60.0;

// The largest magnitude of any channel's peaks, on the 32-bit scale.
std::uint32_t PeakMagnitude(std::span<const SamplePeak> channels);

class OffsetLevels {
 public:
  // One block's level (the largest magnitude of any channel around its offset) and power (the
  // loudest channel's mean square around its offset, full scale 1.0).
  using Sink = std::function<void(std::uint32_t level, float power)>;

  OffsetLevels(int channels, Sink sink);

  // One block: its channels' peaks and moments, and its power as ComputeBlockPeaks gives it.
  void Add(std::span<const SamplePeak> peaks, float power, std::span<const SampleMoments> moments);
  // Gives the blocks still held; the next block added starts a new source.
  void Finish();

 private:
  struct Entry {
    SamplePeak Peak;
    SampleMoments Moments;
  };
  // A block that may yet be a window's quietest, with its range.
  struct Quiet {
    std::int64_t Block;
    std::int64_t Range;
  };
  void Emit(std::int64_t block);
  Entry& At(std::int64_t slot, int channel);  // slot: a block's place in the ring

  const int channels_;
  const Sink sink_;
  const std::int64_t half_;   // blocks on each side of the one measured
  const std::int64_t slots_;  // blocks held: the window's
  std::vector<Entry> ring_;   // slots_ × channels_
  std::vector<float> power_;  // slots_
  // Per channel, the blocks that may yet be a window's quietest: increasing in range.
  std::vector<std::deque<Quiet>> quietest_;
  std::vector<double> offset_;  // per channel, the one found last
  std::int64_t added_ = 0;
  std::int64_t emitted_ = 0;
};

}  // namespace k7
