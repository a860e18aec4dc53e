#include "analysis/SilenceDetector.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace k7 {
namespace {

constexpr double kFullScale = 2147483648.0;  // 2^31, the magnitude of the lowest 32-bit sample
constexpr std::uint32_t kBlocksPerSecond = 100;

std::int64_t Magnitude(std::span<const SamplePeak> channels) {
  std::int64_t magnitude = 0;
  for (const SamplePeak& peak : channels) {
    magnitude = std::max({magnitude, -static_cast<std::int64_t>(peak.Min), static_cast<std::int64_t>(peak.Max)});
  }
  return magnitude;
}

double MagnitudeDb(std::int64_t magnitude) {
  if (magnitude == 0) return -std::numeric_limits<double>::infinity();
  return 20.0 * std::log10(static_cast<double>(magnitude) / kFullScale);
}

std::int64_t MsToFrames(std::int32_t ms, std::uint32_t sampleRate) {
  return static_cast<std::int64_t>(std::max(ms, 0)) * sampleRate / 1000;
}

}  // namespace

double PeakDb(std::span<const SamplePeak> channels) { return MagnitudeDb(Magnitude(channels)); }

std::int64_t FramesPerDetectionBlock(std::uint32_t sampleRate) {
  return std::max<std::int64_t>(1, sampleRate / kBlocksPerSecond);
}

std::int64_t FrameToMsDown(std::int64_t frame, std::uint32_t sampleRate) { return frame * 1000 / sampleRate; }

std::int64_t FrameToMsUp(std::int64_t frame, std::uint32_t sampleRate) {
  return (frame * 1000 + sampleRate - 1) / sampleRate;
}

SilenceDetector::SilenceDetector(const SilenceParameters& parameters, std::uint32_t sampleRate, int channels,
                                 std::int64_t framesPerBlock)
    : framesPerBlock_(framesPerBlock),
      channels_(channels),
      minSilenceFrames_(MsToFrames(parameters.MinSilenceMs, sampleRate)),
      minSegmentFrames_(MsToFrames(parameters.MinSegmentMs, sampleRate)),
      padFrames_(MsToFrames(parameters.PadMs, sampleRate)) {
  // Digital silence is silent whatever the threshold; a threshold above full scale leaves
  // nothing loud.
  const double threshold = std::ceil(kFullScale * std::pow(10.0, parameters.ThresholdDb / 20.0));
  thresholdMagnitude_ = static_cast<std::int64_t>(std::clamp(threshold, 1.0, kFullScale + 1.0));
}

void SilenceDetector::Feed(std::span<const SamplePeak> peaks) {
  for (std::size_t first = 0; first + channels_ <= peaks.size(); first += channels_) {
    FeedBlock(peaks.subspan(first, channels_));
  }
}

void SilenceDetector::FeedBlock(std::span<const SamplePeak> channels) {
  const std::int64_t magnitude = Magnitude(channels);
  if (quietestMagnitude_ < 0 || magnitude < quietestMagnitude_) quietestMagnitude_ = magnitude;
  loudestMagnitude_ = std::max(loudestMagnitude_, magnitude);
  const std::int64_t blockStart = blocks_++ * framesPerBlock_;
  if (magnitude < thresholdMagnitude_) return;

  const std::int64_t blockEnd = blockStart + framesPerBlock_;
  longestSilence_ = std::max(longestSilence_, blockStart - silentRunStart_);
  silentRunStart_ = blockEnd;
  if (sound_ && blockStart - sound_->End < minSilenceFrames_) {
    sound_->End = blockEnd;  // a dip shorter than the minimum silence does not cut
    return;
  }
  if (sound_) EndSound();
  sound_ = FrameSpan{blockStart, blockEnd};
}

void SilenceDetector::EndSound() {
  const FrameSpan sound = *sound_;
  sound_.reset();
  if (sound.End - sound.Start < minSegmentFrames_) {
    report_.Dropped.push_back(sound);
    return;
  }
  // The kept sound before this one now knows the silence after it; a dropped sound in between
  // counts as part of that silence.
  if (kept_) Place(*kept_, (kept_->End + sound.Start) / 2);
  keptStartLimit_ = kept_ ? (kept_->End + sound.Start) / 2 : 0;
  kept_ = sound;
}

void SilenceDetector::Place(const FrameSpan& sound, std::int64_t endLimit) {
  const std::int64_t start = std::max(sound.Start - padFrames_, keptStartLimit_);
  const std::int64_t end = std::min(sound.End + padFrames_, endLimit);
  report_.Segments.push_back({sound, {start, end}});
}

SilenceReport SilenceDetector::Finish(std::int64_t frameCount) {
  if (sound_) {
    sound_->End = std::min(sound_->End, frameCount);
    EndSound();
  }
  if (kept_) Place(*kept_, frameCount);
  kept_.reset();
  longestSilence_ = std::max(longestSilence_, frameCount - std::min(silentRunStart_, frameCount));
  report_.LongestSilenceFrames = longestSilence_;
  report_.FrameCount = frameCount;
  if (quietestMagnitude_ >= 0) {
    report_.QuietestDb = MagnitudeDb(quietestMagnitude_);
    report_.LoudestDb = MagnitudeDb(loudestMagnitude_);
  }
  return std::move(report_);
}

SilenceReport DetectSilence(std::span<const SamplePeak> peaks, const SilenceParameters& parameters,
                            std::uint32_t sampleRate, int channels, std::int64_t framesPerBlock,
                            std::int64_t frameCount) {
  SilenceDetector detector(parameters, sampleRate, channels, framesPerBlock);
  detector.Feed(peaks);
  return detector.Finish(frameCount);
}

}  // namespace k7
