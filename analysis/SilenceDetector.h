#pragma once
// Finding the sounds of a recording between its silences, from the block peaks alone, so that
// each sound can be proposed as a segment of the split.
//
// A block is silent when the peak of every channel stays below the threshold; unless one is
// given, the threshold is a margin above the recording's noise floor. The floor is measured
// where the recording is: between its first and last loud block (so that digital zeros, a
// pre-roll or a leader before or after it never set it), over its quiet blocks (the ones whose
// energy lies near the quietest twentieth), as the peak nine in ten of them stay under, so that a noise that drifts
// or a single quiet spot does not move it. A block loud by its peak but sharp (its peak far
// above its energy, as a tick or a pop) is silent. Loud blocks closer together than a fifth of
// a second form a burst; a burst loud for no more than a click (50 ms) is counted as silence,
// and so is a burst whose energy stays near the floor's (noise drifting over the threshold);
// the blocks at a burst's ends whose energy stays near the silence's beside them are noise
// glued to a sound, and are trimmed off.
// A silence shorter than the minimum silence does not cut, nor does one whose energy stands
// well above the floor's (a quiet passage): the bursts on both sides are one sound; a sound
// widens over the quiet sound at its ends (a quiet opening, a fade) the same way. A sound
// shorter than a second and far quieter than the sounds on both sides (a cough or a page turn
// in a gap) is passed over and reported. A sound shorter than the minimum segment joins the
// nearer sound beside it, through the silence between them; only one far from any other (both
// silences beside it at least twice the minimum silence) is dropped and reported. Asked for a
// number of tracks instead, the detection cuts at the longest silences of at least a second
// that leave every track at least the minimum segment long. Each sound becomes a segment
// widened by the padding on both sides, never past the middle of the silence beside it nor
// past the file's ends; the silence before the first sound and after the last one belongs to
// no segment. Every silence between bursts is reported as a candidate gap with what became of it.
// Levels are measured around each channel's DC offset where one is found (OffsetLevels).
// The floor needs the whole recording first, so one peak and one energy per block are kept:
// 800 bytes for each second of sound.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/BlockPeaks.h"
#include "analysis/OffsetLevels.h"

namespace k7 {

struct SilenceParameters {
  std::optional<double> ThresholdDb;  // dBFS of the peak, a block at or above it is sound; nothing: auto
  std::int32_t MinSilenceMs = 1000;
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
// A block whose peak stands this far above its energy (a full-scale sine: 3 dB) is a tick.
inline constexpr double kTickCrestDb = 14.0;
// Energy this far above the floor's is sound: a burst below it is noise, a silence above it a
// quiet passage.
inline constexpr double kSoundOverFloorDb = 9.0;
// A sound shorter than this whose loudest block is this far below the loudest of the sounds
// on both sides is a noise in a gap.
inline constexpr std::int32_t kStrayMs = 1000;
inline constexpr double kStrayBelowDb = 18.0;
// Asked for a number of tracks, no silence shorter than this is cut.
inline constexpr std::int32_t kTrackSilenceMs = 1000;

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

// What became of a candidate gap: a silence between two bursts.
enum class GapVerdict {
  Cut,            // between two segments
  Outside,        // before the first sound or after the last
  TooShort,       // shorter than the minimum silence (or, by track count, than kTrackSilenceMs)
  QuietPassage,   // its energy stands kSoundOverFloorDb above the floor's
  JoinsShortSound,  // a sound beside it is shorter than the minimum segment and joined across it
  NotAmongLongest,  // by track count: longer silences made the tracks
};

struct GapCandidate {
  FrameSpan Span;
  double PeakDb = 0;   // its loudest block, ticks aside (−infinity for digital silence)
  double PowerDb = 0;  // the energy of its median block in dB (full-scale sine: −3 dB)
  GapVerdict Verdict = GapVerdict::Cut;
};

struct SilenceReport {
  std::vector<ProposedSegment> Segments;
  std::vector<FrameSpan> Dropped;  // sounds shorter than the minimum segment, far from any other
  std::vector<FrameSpan> Strays;   // short sounds far quieter than the sounds beside them
  std::vector<GapCandidate> Gaps;  // in order
  std::int64_t ClicksIgnored = 0;
  std::int64_t NoiseBurstsIgnored = 0;
  // Where the floor was measured (the automatic one, or the one reported beside a typed
  // threshold), and over how many quiet blocks.
  FrameSpan FloorSpan;
  std::int64_t FloorBlocks = 0;
  std::optional<double> FloorPowerDb;  // the quiet blocks' energy, in dB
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
  // offsets_ calls back into this detector.
  SilenceDetector(const SilenceDetector&) = delete;
  SilenceDetector& operator=(const SilenceDetector&) = delete;

  // Whole blocks, `channels` peaks each, with each block's mean square (full scale 1.0); without
  // them, each block counts as a sine of its peak. With each channel's moments of each block as
  // well, a block's peak and mean square are measured around its channels' DC offsets
  // (OffsetLevels), so that a source sitting off zero has the silences of its clean copy.
  void Feed(std::span<const SamplePeak> peaks, std::span<const float> power = {},
            std::span<const SampleMoments> moments = {});
  SilenceReport Finish(std::int64_t frameCount);

 private:
  const SilenceParameters parameters_;
  const std::uint32_t sampleRate_;
  const std::int64_t framesPerBlock_;
  const int channels_;
  std::vector<std::uint32_t> levels_;  // per block, the largest magnitude of any channel
  std::vector<float> power_;           // per block, the mean square
  OffsetLevels offsets_;               // fills levels_ and power_ from blocks fed with moments
};

// The whole detection over peaks held in memory: `peaks` holds `channels` entries per block.
SilenceReport DetectSilence(std::span<const SamplePeak> peaks, const SilenceParameters& parameters,
                            std::uint32_t sampleRate, int channels, std::int64_t framesPerBlock,
                            std::int64_t frameCount);

}  // namespace k7
