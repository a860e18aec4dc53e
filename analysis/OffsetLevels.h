#pragma once
// The levels of blocks measured around each channel's DC offset rather than around zero, so that
// a transfer sitting at +2 % of full scale (vinyl and tape transfers often do) has the levels of
// its clean copy: its silences are as quiet, its quiet passages no louder.
//
// Each half of the window of kOffsetWindowBlocks on either side of a block gives an offset: the
// mean of its quiet blocks (those whose range, which no offset moves, is at most twice its
// quietest one's), when it lies away from zero, or from the offset that half gave last, by at
// least the quietest block's range: only an offset (or a wave far below the lowest notes) leaves
// quiet blocks on one side of zero, and quiet blocks away from the offset given last show that
// it moved. Otherwise the half keeps the offset it gave last, 0 at first. A block is measured
// around the line through the two offsets (each at the mean place of its quiet blocks), which
// follows an offset that drifts, or around either offset where that one is nearer the block's
// own mean, so that where the offset steps (two transfers joined, one clean) each side keeps
// its own. Blocks within the negligible offset of zero (digital silence, a converter's idle
// noise) are measured as they are and give no offset. The offsets are found again every fifth
// of a second. An offset under kNegligibleOffsetDb is none, so that the levels of a clean source
// are exactly its peaks and mean squares.
// Blocks come out in order, kOffsetWindowBlocks after they go in (all of them by Finish).

#include <cstdint>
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
  void Emit(std::int64_t block);
  Entry& At(std::int64_t slot, int channel);  // slot: a block's place in the ring

  const int channels_;
  const Sink sink_;
  const std::int64_t half_;   // blocks on each side of the one measured
  const std::int64_t slots_;  // blocks held: the window's
  std::vector<Entry> ring_;   // slots_ × channels_
  std::vector<float> power_;  // slots_
  // An offset found, and the mean index of the blocks it was found from.
  struct Found {
    double Offset = 0;
    double Block = 0;
  };
  // The offsets found last from the window's blocks up to the one measured and from it on.
  struct Offsets {
    Found Before;
    Found After;
  };
  // Sets `held` from the quiet blocks of [first, last) of `channel`.
  void UpdateOffset(int channel, std::int64_t first, std::int64_t last, Found& held);
  // The offset `block` of `channel`, whose samples' mean is `blockMean`, is measured around.
  double OffsetAt(int channel, std::int64_t block, double blockMean) const;
  std::vector<Offsets> offset_;  // per channel
  std::int64_t added_ = 0;
  std::int64_t emitted_ = 0;
};

}  // namespace k7
