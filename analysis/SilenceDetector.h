#pragma once
// Finding the sounds of a recording between its silences, from the block peaks alone, so that
// each sound can be proposed as a segment of the split.
//
// A block is silent when the peak of every channel stays below the threshold; unless one is
// given, the threshold is a margin above the recording's noise floor, measured as the loudest
// block of its quietest quarter second. Loud blocks closer together than a fifth of a second
// form a burst; a burst loud for no more than a click (50 ms) is counted as silence, so that
// crackle and pops never break a silence. A silence shorter than the minimum silence does not
// cut: the bursts on both sides are one sound. A sound shorter than the minimum segment joins
// the nearer sound beside it, through the silence between them; only one far from any other
// (both silences beside it at least twice the minimum silence) is dropped and reported. Asked
// for a number of tracks instead, the detection cuts at the longest silences that leave every
// track at least the minimum segment long. Each sound becomes a segment widened by the padding
// on both sides, never past the middle of the silence beside it nor past the file's ends; the
// silence before the first sound and after the last one belongs to no segment.
// The floor needs the whole recording first, so one level per block is kept: 400 bytes for
// each second of sound.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/BlockPeaks.h"

namespace k7 {

struct SilenceParameters {
  std::optional<double> ThresholdDb;  // dBFS of the peak, a block at or above it is sound; nothing: auto
  std::int32_t MinSilenceMs = 1500;
  std::int32_t MinSegmentMs = 300;
  std::int32_t PadMs = 250;
  std::int32_t Tracks = 0;  // above 0: cut into this many tracks at the longest silences
};

// The automatic threshold stands this far above the measured floor, never below the lowest
// level (a floor of digital silence) nor above the highest (a recording without any silence,
// whose quietest stretch is no noise floor: it then stays one sound).
inline constexpr double kAutoThresholdMarginDb = 6.0;
inline constexpr double kLowestAutoThresholdDb = -80.0;
inline constexpr double kHighestAutoThresholdDb = -20.0;
// A burst loud for no longer than this inside a silence is a click.
inline constexpr std::int32_t kClickMs = 50;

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
  std::vector<FrameSpan> Dropped;  // sounds shorter than the minimum segment, far from any other
  std::int64_t ClicksIgnored = 0;
  double ThresholdDb = 0;  // the threshold used, given or automatic
  // Levels of the loudest channel in dBFS (−infinity for digital silence): the noise floor and
  // the quietest and loudest block; nothing when there were no frames.
  std::optional<double> FloorDb;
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
  const SilenceParameters parameters_;
  const std::uint32_t sampleRate_;
  const std::int64_t framesPerBlock_;
  const int channels_;
  std::vector<std::uint32_t> levels_;  // per block, the largest magnitude of any channel
};

// The whole detection over peaks held in memory: `peaks` holds `channels` entries per block.
SilenceReport DetectSilence(std::span<const SamplePeak> peaks, const SilenceParameters& parameters,
                            std::uint32_t sampleRate, int channels, std::int64_t framesPerBlock,
                            std::int64_t frameCount);

}  // namespace k7
