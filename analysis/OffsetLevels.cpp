#include "analysis/OffsetLevels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace k7 {
namespace {

// The window's blocks are held for every channel: a file of thousands of channels has a
// narrower window rather than a larger memory.
constexpr std::size_t kMostHeldBytes = 8u << 20;
// The offset is found again every this many blocks, from the window's blocks whose range is
// at most this many times its quietest one's.
constexpr std::int64_t kOffsetStepBlocks = 20;
constexpr std::int64_t kQuietRangeFactor = 2;
const double kNegligible = kFullScale32 * std::pow(10.0, kNegligibleOffsetDb / 20);

std::int64_t Range(const SamplePeak& peak) { return std::int64_t{peak.Max} - peak.Min; }

// A block whose samples all stay within a negligible offset of zero (digital silence, a
// converter's idle noise before a side) holds no transfer sitting off zero: it is measured as
// it is and takes no part in finding the offset of what is around it.
bool AtZero(const SamplePeak& peak) {
  return std::max(-static_cast<double>(peak.Min), static_cast<double>(peak.Max)) < kNegligible;
}

std::int64_t HalfWindow(int channels) {
  const auto perBlock = static_cast<std::int64_t>(sizeof(SamplePeak) + sizeof(SampleMoments)) * std::max(channels, 1);
  return std::clamp<std::int64_t>(static_cast<std::int64_t>(kMostHeldBytes) / perBlock / 2, 1, kOffsetWindowBlocks);
}

}  // namespace

std::uint32_t PeakMagnitude(std::span<const SamplePeak> channels) {
  std::int64_t magnitude = 0;
  for (const SamplePeak& peak : channels) {
    magnitude = std::max({magnitude, -static_cast<std::int64_t>(peak.Min), static_cast<std::int64_t>(peak.Max)});
  }
  return static_cast<std::uint32_t>(magnitude);
}

OffsetLevels::OffsetLevels(int channels, Sink sink)
    : channels_(std::max(channels, 1)),
      sink_(std::move(sink)),
      half_(HalfWindow(channels)),
      slots_(2 * half_ + 1),
      ring_(static_cast<std::size_t>(slots_ * channels_)),
      power_(static_cast<std::size_t>(slots_)),
      offset_(static_cast<std::size_t>(channels_)) {}

OffsetLevels::Entry& OffsetLevels::At(std::int64_t slot, int channel) {
  return ring_[static_cast<std::size_t>(slot * channels_ + channel)];
}

void OffsetLevels::Add(std::span<const SamplePeak> peaks, float power, std::span<const SampleMoments> moments) {
  const std::int64_t block = added_++;
  const std::int64_t slot = block % slots_;
  power_[static_cast<std::size_t>(slot)] = power;
  for (int channel = 0; channel < channels_; ++channel) {
    At(slot, channel) = {peaks[static_cast<std::size_t>(channel)], moments[static_cast<std::size_t>(channel)]};
  }
  if (block >= half_) Emit(block - half_);
}

void OffsetLevels::Finish() {
  while (emitted_ < added_) Emit(emitted_);
  // Ready for another source, whose offsets are its own.
  added_ = 0;
  emitted_ = 0;
  std::fill(offset_.begin(), offset_.end(), Offsets{});
}

void OffsetLevels::UpdateOffset(int channel, std::int64_t first, std::int64_t last, Found& held) {
  // Each of the half window's blocks not at zero, with its place.
  const auto each = [&](const auto& take) {
    for (std::int64_t i = first, at = first % slots_; i < last; ++i, at = at + 1 == slots_ ? 0 : at + 1) {
      const Entry& entry = At(at, channel);
      if (!AtZero(entry.Peak)) take(entry, i);
    }
  };
  std::int64_t range = std::numeric_limits<std::int64_t>::max();  // the quietest block's
  each([&](const Entry& entry, std::int64_t) { range = std::min(range, Range(entry.Peak)); });
  if (range == std::numeric_limits<std::int64_t>::max()) return;
  // The quiet blocks' means together: hiss averages out of the offset, and a constant silence
  // gives its value exactly.
  double sum = 0;
  double blocks = 0;  // their indices summed, for the place the offset is measured at
  std::int64_t quiet = 0;
  each([&](const Entry& entry, std::int64_t block) {
    if (Range(entry.Peak) > kQuietRangeFactor * range) return;
    sum += entry.Moments.Mean;
    blocks += static_cast<double>(block);
    ++quiet;
  });
  const auto wide = static_cast<double>(range);
  const double mean = sum / static_cast<double>(quiet);  // the quietest block at least
  // Quiet blocks that lie off zero, or off the offset held, by their range show where it is
  // now: a transfer sitting off zero followed by a clean one goes back to zero.
  if (std::abs(mean) >= wide || std::abs(mean - held.Offset) >= wide) {
    held = {std::abs(mean) < kNegligible ? 0.0 : mean, blocks / static_cast<double>(quiet)};
  }
}

double OffsetLevels::OffsetAt(int channel, std::int64_t block, double blockMean) const {
  const Offsets& held = offset_[static_cast<std::size_t>(channel)];
  const Found& before = held.Before;
  const Found& after = held.After;
  // Between the places the halves were measured at, the line through both follows a drifting
  // offset; of it and the two, the one nearest the block's own mean keeps a step's sides apart.
  double between = (before.Offset + after.Offset) / 2;
  if (after.Block > before.Block) {
    const double t = std::clamp(static_cast<double>(block), before.Block, after.Block);
    between = before.Offset + (after.Offset - before.Offset) * (t - before.Block) / (after.Block - before.Block);
  }
  double nearest = between;
  for (const double offset : {before.Offset, after.Offset}) {
    if (std::abs(blockMean - offset) < std::abs(blockMean - nearest)) nearest = offset;
  }
  return nearest;
}

void OffsetLevels::Emit(std::int64_t block) {
  emitted_ = block + 1;
  const std::int64_t first = std::max<std::int64_t>(0, block - half_);
  const std::int64_t last = std::min(added_, block + half_ + 1);
  bool offsetAny = false;
  const std::int64_t slot = block % slots_;
  for (int channel = 0; channel < channels_; ++channel) {
    const auto c = static_cast<std::size_t>(channel);
    if (block % kOffsetStepBlocks == 0) {
      // The window's halves each give an offset, so that where the offset steps (two transfers
      // joined) each block is measured by the side it belongs to.
      UpdateOffset(channel, first, block + 1, offset_[c].Before);
      UpdateOffset(channel, block, last, offset_[c].After);
    }
    offsetAny = offsetAny || offset_[c].Before.Offset != 0.0 || offset_[c].After.Offset != 0.0;
  }
  const float given = power_[static_cast<std::size_t>(slot)];
  if (!offsetAny) {
    std::uint32_t magnitude = 0;
    for (int channel = 0; channel < channels_; ++channel) {
      magnitude = std::max(magnitude, PeakMagnitude({&At(slot, channel).Peak, 1}));
    }
    sink_(magnitude, given);
    return;
  }
  double level = 0;
  double power = 0;
  for (int channel = 0; channel < channels_; ++channel) {
    const Entry& entry = At(slot, channel);
    const double offset = AtZero(entry.Peak) ? 0.0 : OffsetAt(channel, block, entry.Moments.Mean);
    level = std::max({level, static_cast<double>(entry.Peak.Max) - offset, offset - static_cast<double>(entry.Peak.Min)});
    const SampleMoments& m = entry.Moments;
    power = std::max(power, m.MeanSquare - 2 * offset * m.Mean + offset * offset);
  }
  const auto magnitude = static_cast<std::uint32_t>(std::clamp(std::round(level), 0.0, 4294967295.0));
  // Samples all at the offset have no energy, whatever the rounding of their squares says.
  sink_(magnitude, magnitude == 0 ? 0.0f : static_cast<float>(power / (kFullScale32 * kFullScale32)));
}

}  // namespace k7
