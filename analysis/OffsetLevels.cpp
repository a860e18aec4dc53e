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

std::int64_t Range(const SamplePeak& peak) { return std::int64_t{peak.Max} - peak.Min; }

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
      quietest_(static_cast<std::size_t>(channels_)),
      offset_(static_cast<std::size_t>(channels_), 0.0) {}

OffsetLevels::Entry& OffsetLevels::At(std::int64_t slot, int channel) {
  return ring_[static_cast<std::size_t>(slot * channels_ + channel)];
}

void OffsetLevels::Add(std::span<const SamplePeak> peaks, float power, std::span<const SampleMoments> moments) {
  const std::int64_t block = added_++;
  const std::int64_t slot = block % slots_;
  power_[static_cast<std::size_t>(slot)] = power;
  for (int channel = 0; channel < channels_; ++channel) {
    const auto c = static_cast<std::size_t>(channel);
    At(slot, channel) = {peaks[c], moments[c]};
    const std::int64_t range = Range(peaks[c]);
    std::deque<Quiet>& quietest = quietest_[c];
    while (!quietest.empty() && quietest.back().Range >= range) quietest.pop_back();
    quietest.push_back({block, range});
  }
  if (block >= half_) Emit(block - half_);
}

void OffsetLevels::Finish() {
  while (emitted_ < added_) Emit(emitted_);
  // Ready for another source, whose offsets are its own.
  added_ = 0;
  emitted_ = 0;
  for (std::deque<Quiet>& quietest : quietest_) quietest.clear();
  std::fill(offset_.begin(), offset_.end(), 0.0);
}

void OffsetLevels::Emit(std::int64_t block) {
  static const double kNegligible = kFullScale32 * std::pow(10.0, kNegligibleOffsetDb / 20);
  emitted_ = block + 1;
  const std::int64_t first = std::max<std::int64_t>(0, block - half_);
  const std::int64_t last = std::min(added_, block + half_ + 1);
  bool offsetAny = false;
  const std::int64_t slot = block % slots_;
  for (int channel = 0; channel < channels_; ++channel) {
    const auto c = static_cast<std::size_t>(channel);
    std::deque<Quiet>& quietest = quietest_[c];
    while (quietest.front().Block < first) quietest.pop_front();
    if (block % kOffsetStepBlocks == 0) {
      // The quiet blocks' means together: hiss averages out of the offset, and a constant
      // silence gives its value exactly.
      const std::int64_t range = quietest.front().Range;
      double sum = 0;
      std::int64_t quiet = 0;
      for (std::int64_t i = first, at = first % slots_; i < last; ++i, at = at + 1 == slots_ ? 0 : at + 1) {
        const Entry& entry = At(at, channel);
        if (Range(entry.Peak) > kQuietRangeFactor * range) continue;
        sum += entry.Moments.Mean;
        ++quiet;
      }
      const double mean = sum / static_cast<double>(quiet);
      if (std::abs(mean) >= static_cast<double>(range)) offset_[c] = std::abs(mean) < kNegligible ? 0.0 : mean;
    }
    offsetAny = offsetAny || offset_[c] != 0.0;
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
    const double offset = offset_[static_cast<std::size_t>(channel)];
    level = std::max({level, static_cast<double>(entry.Peak.Max) - offset, offset - static_cast<double>(entry.Peak.Min)});
    const SampleMoments& m = entry.Moments;
    power = std::max(power, m.MeanSquare - 2 * offset * m.Mean + offset * offset);
  }
  const auto magnitude = static_cast<std::uint32_t>(std::clamp(std::round(level), 0.0, 4294967295.0));
  // Samples all at the offset have no energy, whatever the rounding of their squares says.
  sink_(magnitude, magnitude == 0 ? 0.0f : static_cast<float>(power / (kFullScale32 * kFullScale32)));
}

}  // namespace k7
