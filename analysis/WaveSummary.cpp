/*
 * Holds the lowest and highest samples of a source in fine blocks and in coarse blocks made of
 * several fine ones. One thread calls Add in block order while others read. The vectors get their
 * full size in the constructor and are not resized by Add, and the count of ready blocks, stored
 * with release and loaded with acquire, tells readers which entries are settled.
 */
#include "analysis/WaveSummary.h"

#include <algorithm>
#include <limits>

namespace k7 {
namespace {

constexpr std::int64_t kFirstFineFrames = 256;
// The inverted limits make this neutral for Merge: the first real peak replaces both.
constexpr LanePeak kEmptyPeak{std::numeric_limits<std::int16_t>::max(), std::numeric_limits<std::int16_t>::min()};

std::int64_t BlocksOf(std::int64_t frames, std::int64_t framesPerBlock) {
  return (frames + framesPerBlock - 1) / framesPerBlock;
}

}  // namespace

LanePeak ToLanePeak(const SamplePeak& peak) {
  constexpr std::int64_t kStep = 1 << 16;
  // The lowest value rounds down and the highest up, so the 16-bit peak is not narrower than the
  // samples: a maximum of 1 becomes 1, not 0. The sum needs 64 bits, and the largest 32-bit sample
  // would round to 32768 without the limit.
  const auto high = std::min<std::int64_t>((std::int64_t{peak.Max} + kStep - 1) >> 16, std::numeric_limits<std::int16_t>::max());
  return {static_cast<std::int16_t>(peak.Min >> 16), static_cast<std::int16_t>(high)};
}

SamplePeak ToSamplePeak(const LanePeak& peak) {
  // Shifted as unsigned so that negative values do not depend on how the language treats a signed
  // left shift.
  const auto scale = [](std::int16_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << 16); };
  return {scale(peak.Min), scale(peak.Max)};
}

void Merge(LanePeak& into, const LanePeak& peak) {
  into.Min = std::min(into.Min, peak.Min);
  into.Max = std::max(into.Max, peak.Max);
}

std::int64_t FineFramesFor(std::int64_t frameCount, int lanes, std::size_t budgetBytes) {
  std::int64_t fine = kFirstFineFrames;
  // For 1000000 frames, 2 lanes and 4 bytes a peak, 256 frames a block need 31256 bytes; with a
  // budget of 16000, 512 frames fit in 15632. The budget must hold at least one block of all
  // lanes, or the loop finds no size that fits.
  while (static_cast<std::size_t>(BlocksOf(frameCount, fine)) * static_cast<std::size_t>(lanes) * sizeof(LanePeak) >
         budgetBytes) {
    fine *= 2;
  }
  return fine;
}

// Later initialisers read lanes_, frameCount_ and fineFrames_, so the class must declare those
// first. Only the coarse level needs empty peaks, because Add merges into it but overwrites the
// fine one.
WaveSummary::WaveSummary(const PcmLayout& layout, std::int64_t frameCount, std::size_t fineBudgetBytes)
    : channels_(layout.Channels),
      lanes_(std::min(layout.Channels, kMaxDrawnLanes)),
      frameCount_(std::max<std::int64_t>(0, frameCount)),
      fineFrames_(FineFramesFor(frameCount_, lanes_, fineBudgetBytes)),
      fine_(static_cast<std::size_t>(BlocksOf(frameCount_, fineFrames_) * lanes_)),
      coarse_(static_cast<std::size_t>(BlocksOf(frameCount_, CoarseFrames()) * lanes_), kEmptyPeak) {}

void WaveSummary::Add(std::int64_t firstBlock, std::span<const SamplePeak> peaks) {
  const std::int64_t blocks = static_cast<std::int64_t>(peaks.size()) / channels_;
  const std::int64_t capacity = static_cast<std::int64_t>(fine_.size()) / lanes_;
  for (std::int64_t i = 0; i < blocks && firstBlock + i < capacity; ++i) {
    const std::int64_t block = firstBlock + i;
    for (int lane = 0; lane < lanes_; ++lane) {
      // The input has a peak for every channel, the stored levels only for the drawn lanes, hence
      // the two strides.
      const LanePeak peak = ToLanePeak(peaks[static_cast<std::size_t>(i * channels_ + lane)]);
      fine_[static_cast<std::size_t>(block * lanes_ + lane)] = peak;
      Merge(coarse_[static_cast<std::size_t>(block / kCoarseFactor * lanes_ + lane)], peak);
    }
  }
  // Published after the entries are written: readers only look below this count.
  blocksReady_.store(std::min(capacity, firstBlock + blocks), std::memory_order_release);
}

std::int64_t WaveSummary::FramesReady() const {
  // The last block may be partial: 1000 frames in blocks of 256 fill 4 blocks, and 1024 is cut to
  // 1000.
  return std::min(frameCount_, blocksReady_.load(std::memory_order_acquire) * fineFrames_);
}

bool WaveSummary::CoarseBlockComplete(std::int64_t coarse, std::int64_t blocksReady) const {
  const std::int64_t fineBlocks = static_cast<std::int64_t>(fine_.size()) / lanes_;
  // The last coarse block may have fewer fine blocks than the others, so it is complete once the
  // final fine block is ready.
  return std::min(fineBlocks, (coarse + 1) * kCoarseFactor) <= blocksReady;
}

std::optional<LanePeak> WaveSummary::PeakOver(int lane, std::int64_t first, std::int64_t last) const {
  const std::int64_t blocksReady = blocksReady_.load(std::memory_order_acquire);
  std::int64_t block = std::max<std::int64_t>(0, first) / fineFrames_;
  // Partly covered blocks count whole: with 256 frames a block, frames 300 to 310 give the peak of
  // 256 to 511. A range that is only partly ready gives the peak of its ready part.
  const std::int64_t end = std::min(blocksReady, BlocksOf(std::min(last, frameCount_), fineFrames_));
  if (lane < 0 || lane >= lanes_ || block >= end) return std::nullopt;
  LanePeak peak = kEmptyPeak;
  while (block < end) {
    const std::int64_t coarse = block / kCoarseFactor;
    // A coarse entry serves only when it lies wholly inside the range and is complete, since the
    // writer may still be merging into it before that. The edges are taken from fine blocks.
    if (block % kCoarseFactor == 0 && block + kCoarseFactor <= end && CoarseBlockComplete(coarse, blocksReady)) {
      Merge(peak, coarse_[static_cast<std::size_t>(coarse * lanes_ + lane)]);
      block += kCoarseFactor;
    } else {
      Merge(peak, fine_[static_cast<std::size_t>(block * lanes_ + lane)]);
      ++block;
    }
  }
  return peak;
}

std::size_t WaveSummary::MemoryBytes() const {
  return sizeof(*this) + (fine_.capacity() + coarse_.capacity()) * sizeof(LanePeak);
}

}  // namespace k7
