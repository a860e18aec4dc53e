#pragma once
// Finding the sounds of a recording between its silences, from the block peaks alone, so that
// each sound can be proposed as a segment of the split.
//
// A block is silent when the peak of every channel stays below the threshold. A run of silent
// blocks shorter than the minimum silence does not cut: the sounds on both sides are one sound.
// A sound shorter than the minimum segment that stands alone between such silences (or the
// file's ends) is dropped and reported. Each kept sound becomes a segment widened by the padding
// on both sides, never past the middle of the silence beside it nor past the file's ends; the
// silence before the first sound and after the last one belongs to no segment.
// Memory grows with the number of sounds found, never with the length of the recording.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/BlockPeaks.h"

namespace k7 {

struct SilenceParameters {
  double ThresholdDb = -48.0;   // dBFS of the peak; a block at or above it is sound
  std::int32_t MinSilenceMs = 1500;
  std::int32_t MinSegmentMs = 1000;
  std::int32_t PadMs = 250;
};

// A range of frames; End is the frame just after the last one.
struct FrameSpan {
  std::int64_t Start = 0;
  std::int64_t End = 0;
  bool operator==(const FrameSpan&) const = default;
};

struct ProposedSegment {
  FrameSpan Sound;    // the sound itself, to the block
  FrameSpan Segment;  // the sound with its padding
};

struct SilenceReport {
  std::vector<ProposedSegment> Segments;
  std::vector<FrameSpan> Dropped;  // sounds shorter than the minimum segment, standing alone
  // Levels of the loudest channel of the quietest and the loudest block, in dBFS (−infinity for
  // digital silence); nothing when there were no frames.
  std::optional<double> QuietestDb;
  std::optional<double> LoudestDb;
  std::int64_t LongestSilenceFrames = 0;  // any silent run, the leading and trailing ones too
  std::int64_t FrameCount = 0;
};

// The level of a block in dBFS: its largest magnitude over all channels, on the 32-bit scale
// of ReadSample32 (full scale 2^31).
double PeakDb(std::span<const SamplePeak> channels);

// Blocks of frames about 10 ms long (at least one frame).
std::int64_t FramesPerDetectionBlock(std::uint32_t sampleRate);

// Fed the block peaks in order, then finished once with the number of frames they covered.
class SilenceDetector {
 public:
  SilenceDetector(const SilenceParameters& parameters, std::uint32_t sampleRate, int channels,
                  std::int64_t framesPerBlock);

  // Whole blocks, `channels` peaks each.
  void Feed(std::span<const SamplePeak> peaks);
  SilenceReport Finish(std::int64_t frameCount);

 private:
  void FeedBlock(std::span<const SamplePeak> channels);
  void EndSound();  // the current sound is over: kept or dropped
  void Place(const FrameSpan& sound, std::int64_t endLimit);

  const std::int64_t framesPerBlock_;
  const int channels_;
  std::int64_t thresholdMagnitude_;
  std::int64_t minSilenceFrames_;
  std::int64_t minSegmentFrames_;
  std::int64_t padFrames_;

  std::int64_t blocks_ = 0;
  std::optional<FrameSpan> sound_;         // the sound being followed, its end so far
  std::optional<FrameSpan> kept_;          // the last kept sound, waiting for the silence after it
  std::int64_t keptStartLimit_ = 0;        // its padding reaches back no further
  std::int64_t quietestMagnitude_ = -1;
  std::int64_t loudestMagnitude_ = -1;
  std::int64_t silentRunStart_ = 0;        // end of the last loud block
  std::int64_t longestSilence_ = 0;
  SilenceReport report_;
};

// The whole detection over peaks held in memory: `peaks` holds `channels` entries per block.
SilenceReport DetectSilence(std::span<const SamplePeak> peaks, const SilenceParameters& parameters,
                            std::uint32_t sampleRate, int channels, std::int64_t framesPerBlock,
                            std::int64_t frameCount);

// Frames and milliseconds: a start rounds down and an end up, so the rows hold the whole sound.
std::int64_t FrameToMsDown(std::int64_t frame, std::uint32_t sampleRate);
std::int64_t FrameToMsUp(std::int64_t frame, std::uint32_t sampleRate);

}  // namespace k7
