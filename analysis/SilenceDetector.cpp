/*
 * Turns block peaks into proposed segments. Feed reduces each block to one level, and Finish does
 * the rest in a fixed order: noise floor, threshold, bursts of loud blocks, removal of clicks,
 * grouping into sounds, padding. Grouping goes by the length of the silences or, when a track
 * count is given, by cutting at the longest ones. All positions are frames counted from the start
 * of the scanned range, and the lists of spans stay in ascending order, which the steps that look
 * at neighbours depend on.
 */
#include "analysis/SilenceDetector.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <set>

#include "core/Timing.h"

namespace k7 {
namespace {

constexpr double kFullScale = 2147483648.0;  // 2^31, the magnitude of the lowest 32-bit sample
constexpr std::uint32_t kBlocksPerSecond = 100;
constexpr std::int32_t kFloorWindowMs = 250;
constexpr std::int32_t kBurstGapMs = 200;  // loud blocks closer than this belong to one burst
constexpr std::int64_t kLoneSilenceFactor = 2;

// Computed in 64 bits because negating the lowest sample gives 2^31, which does not fit a signed
// 32-bit value but does fit the unsigned result. No channels give 0.
std::uint32_t Magnitude(std::span<const SamplePeak> channels) {
  std::int64_t magnitude = 0;
  for (const SamplePeak& peak : channels) {
    magnitude = std::max({magnitude, -static_cast<std::int64_t>(peak.Min), static_cast<std::int64_t>(peak.Max)});
  }
  return static_cast<std::uint32_t>(magnitude);
}

// Full scale, 2^31, is 0 dB, and half of it, 2^30, about -6.02 dB.
double MagnitudeDb(std::uint32_t magnitude) {
  if (magnitude == 0) return -std::numeric_limits<double>::infinity();
  return 20.0 * std::log10(static_cast<double>(magnitude) / kFullScale);
}

// The lowest magnitude that counts as sound at `db`: digital silence is silent whatever the
// threshold, and a threshold above full scale leaves nothing loud.
std::int64_t ThresholdMagnitude(double db) {
  // Rounded up because levels are whole numbers: -20 dB is 214748364.8, so 214748365 is the first
  // level that counts as sound.
  const double threshold = std::ceil(kFullScale * std::pow(10.0, db / 20.0));
  return static_cast<std::int64_t>(std::clamp(threshold, 1.0, kFullScale + 1.0));
}

// A length in milliseconds as whole frames; a negative length is none.
std::int64_t MsToFrames(std::int32_t ms, std::uint32_t sampleRate) { return MsToFramesDown(std::max(ms, 0), sampleRate); }

// The loudest block of the quietest window: a stretch that short is found in nearly any
// recording, and its loudest block bounds the noise there.
std::uint32_t NoiseFloor(const std::vector<std::uint32_t>& levels, std::size_t window) {
  // `levels` must not be empty, or the clamp would have an upper bound below its lower one; Finish
  // checks this. A recording shorter than the window is measured as a single window.
  window = std::clamp<std::size_t>(window, 1, levels.size());
  std::deque<std::size_t> loudest;  // indices of falling levels: the window's maximum first
  std::uint32_t floor = std::numeric_limits<std::uint32_t>::max();
  // Sliding maximum in linear time, as each index enters and leaves the queue at most once. Levels
  // 5, 1, 2, 9 with a window of 2 have the maxima 5, 2 and 9, so the floor is 2.
  for (std::size_t i = 0; i < levels.size(); ++i) {
    while (!loudest.empty() && levels[loudest.back()] <= levels[i]) loudest.pop_back();
    loudest.push_back(i);
    // Written as a sum because `i - window` would wrap around for the first blocks.
    if (loudest.front() + window <= i) loudest.pop_front();
    if (i + 1 >= window) floor = std::min(floor, levels[loudest.front()]);
  }
  return floor;
}

// The span includes the short quiet gaps inside the burst, while loudFrames counts the loud blocks
// alone; the click test needs the latter.
struct Burst {
  FrameSpan span;
  std::int64_t loudFrames = 0;
};

std::vector<Burst> Bursts(const std::vector<std::uint32_t>& levels, std::int64_t threshold,
                          std::int64_t framesPerBlock, std::int64_t frameCount, std::int64_t gapFrames) {
  std::vector<Burst> bursts;
  for (std::size_t block = 0; block < levels.size(); ++block) {
    if (levels[block] < threshold) continue;
    const std::int64_t start = static_cast<std::int64_t>(block) * framesPerBlock;
    const std::int64_t end = std::min(start + framesPerBlock, frameCount);
    // A new burst starts empty and is extended by the next line. At 44100 Hz a gap of 200 ms is
    // 8820 frames, so 20 silent blocks of 441 split and 19 do not. Adjacent loud blocks are 0
    // frames apart, so gapFrames must be above 0 to keep them together.
    if (bursts.empty() || start - bursts.back().span.End >= gapFrames) bursts.push_back({{start, start}, 0});
    bursts.back().span.End = end;
    bursts.back().loudFrames += end - start;
  }
  return bursts;
}

std::vector<FrameSpan> JoinAcrossShortSilences(const std::vector<FrameSpan>& bursts, std::int64_t minSilence) {
  std::vector<FrameSpan> sounds;
  for (const FrameSpan& burst : bursts) {
    // A silence of exactly minSilence frames does cut.
    if (!sounds.empty() && burst.Start - sounds.back().End < minSilence) {
      sounds.back().End = burst.End;
    } else {
      sounds.push_back(burst);
    }
  }
  return sounds;
}

// One round: each short sound joins its nearer neighbour, or is dropped when far from both.
// Returns whether anything changed.
bool JoinShortSoundsOnce(std::vector<FrameSpan>& sounds, std::vector<FrameSpan>& dropped, std::int64_t minSegment,
                         std::int64_t loneSilence) {
  // Stands for a missing neighbour, as an endless distance. The first sound thus never moves left
  // nor the last one right, and a short sound that is alone is dropped.
  constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();
  const std::size_t count = sounds.size();
  enum class Move { Stay, Left, Right, Drop };
  std::vector<Move> moves(count, Move::Stay);
  bool changed = false;
  for (std::size_t i = 0; i < count; ++i) {
    if (sounds[i].End - sounds[i].Start >= minSegment) continue;
    const std::int64_t before = i > 0 ? sounds[i].Start - sounds[i - 1].End : kNone;
    const std::int64_t after = i + 1 < count ? sounds[i + 1].Start - sounds[i].End : kNone;
    // With 1500 ms of minimum silence the limit is 3000 ms: a short sound with 2000 ms before it
    // and 5000 ms after it joins the left one, and one with 3000 and 4000 ms is dropped. A tie
    // goes left. All moves are chosen before any is carried out, so they rest on the same
    // distances.
    moves[i] = std::min(before, after) >= loneSilence ? Move::Drop : before <= after ? Move::Left : Move::Right;
    changed = true;
  }
  std::vector<FrameSpan> kept;
  for (std::size_t i = 0; i < count; ++i) {
    if (moves[i] == Move::Drop) {
      dropped.push_back(sounds[i]);
    } else if (!kept.empty() && (moves[i] == Move::Left || (i > 0 && moves[i - 1] == Move::Right))) {
      // Covers both a sound moving left and one whose left neighbour moves right into it. The
      // neighbour concerned is never a dropped one: both measure the same silence between them,
      // and a silence short enough for joining rules out dropping on either side.
      kept.back().End = sounds[i].End;
    } else {
      kept.push_back(sounds[i]);
    }
  }
  sounds = std::move(kept);
  return changed;
}

std::vector<FrameSpan> SoundsBySilences(const std::vector<FrameSpan>& bursts, const SilenceParameters& parameters,
                                        std::uint32_t sampleRate, std::vector<FrameSpan>& dropped) {
  const std::int64_t minSilence = MsToFrames(parameters.MinSilenceMs, sampleRate);
  std::vector<FrameSpan> sounds = JoinAcrossShortSilences(bursts, minSilence);
  // Repeated because a joined sound can still be too short. Every round that reports a change
  // leaves fewer sounds, so the loop ends.
  while (JoinShortSoundsOnce(sounds, dropped, MsToFrames(parameters.MinSegmentMs, sampleRate),
                             kLoneSilenceFactor * minSilence)) {
  }
  // A later round can drop a sound that lies before those of an earlier round.
  std::sort(dropped.begin(), dropped.end(), [](const FrameSpan& a, const FrameSpan& b) { return a.Start < b.Start; });
  return sounds;
}

// Cuts at the longest silences between bursts, longest first, passing over a silence whose cut
// would leave a track shorter than the minimum segment, until `tracks` tracks are made.
std::vector<FrameSpan> SoundsByTrackCount(const std::vector<FrameSpan>& bursts, std::int32_t tracks,
                                          std::int64_t minSegment) {
  // Also keeps the size of the list of silences below from wrapping around.
  if (bursts.empty()) return {};
  // Silence i lies between bursts i and i + 1; cuts holds the silences chosen.
  std::vector<std::size_t> silences(bursts.size() - 1);
  for (std::size_t i = 0; i < silences.size(); ++i) silences[i] = i;
  const auto length = [&](std::size_t i) { return bursts[i + 1].Start - bursts[i].End; };
  // Stable, so that of equally long silences the earlier one is tried first.
  std::stable_sort(silences.begin(), silences.end(), [&](std::size_t a, std::size_t b) { return length(a) > length(b); });
  std::set<std::size_t> cuts;
  for (const std::size_t silence : silences) {
    if (static_cast<std::int64_t>(cuts.size()) + 1 >= tracks) break;
    // Finds the track that holds this silence from the cuts on either side. With six bursts and
    // cuts {1, 4}, silence 2 lies in the track of bursts 2 to 4.
    const auto next = cuts.upper_bound(silence);
    const std::size_t firstBurst = next == cuts.begin() ? 0 : *std::prev(next) + 1;
    const std::size_t lastBurst = next == cuts.end() ? bursts.size() - 1 : *next;
    // A silence passed over need not be tried again: further cuts only make the tracks around it
    // shorter. Fewer tracks than asked for can therefore result.
    if (bursts[silence].End - bursts[firstBurst].Start < minSegment) continue;
    if (bursts[lastBurst].End - bursts[silence + 1].Start < minSegment) continue;
    cuts.insert(silence);
  }
  std::vector<FrameSpan> sounds;
  std::size_t first = 0;
  for (const std::size_t cut : cuts) {
    sounds.push_back({bursts[first].Start, bursts[cut].End});
    first = cut + 1;
  }
  sounds.push_back({bursts[first].Start, bursts.back().End});
  return sounds;
}

// Each sound widened by the padding, never past the middle of the silence beside it.
std::vector<ProposedSegment> Padded(const std::vector<FrameSpan>& sounds, std::int64_t pad, std::int64_t frameCount) {
  std::vector<ProposedSegment> segments;
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    // Both neighbours compute the same middle, so their segments may touch but not overlap.
    // Between an end at 1000 and a start at 1301 the limit is 1150 for both.
    const std::int64_t startLimit = i > 0 ? (sounds[i - 1].End + sounds[i].Start) / 2 : 0;
    const std::int64_t endLimit = i + 1 < sounds.size() ? (sounds[i].End + sounds[i + 1].Start) / 2 : frameCount;
    segments.push_back({sounds[i], {std::max(sounds[i].Start - pad, startLimit), std::min(sounds[i].End + pad, endLimit)}});
  }
  return segments;
}

// The leading and trailing silences count too, and without bursts the whole length is one silence.
std::int64_t LongestSilence(const std::vector<FrameSpan>& bursts, std::int64_t frameCount) {
  std::int64_t longest = 0;
  std::int64_t silenceStart = 0;
  for (const FrameSpan& burst : bursts) {
    longest = std::max(longest, burst.Start - silenceStart);
    silenceStart = burst.End;
  }
  return std::max(longest, frameCount - std::min(silenceStart, frameCount));
}

}  // namespace

double PeakDb(std::span<const SamplePeak> channels) { return MagnitudeDb(Magnitude(channels)); }

// 44100 Hz gives 441 frames and 22050 Hz gives 220; rates below 100 Hz would give 0 without the
// lower bound.
std::int64_t FramesPerDetectionBlock(std::uint32_t sampleRate) {
  return std::max<std::int64_t>(1, sampleRate / kBlocksPerSecond);
}

// framesPerBlock must be the block length the peaks were computed with, since frame positions are
// block index times this value.
SilenceDetector::SilenceDetector(const SilenceParameters& parameters, std::uint32_t sampleRate, int channels,
                                 std::int64_t framesPerBlock)
    : parameters_(parameters), sampleRate_(sampleRate), framesPerBlock_(framesPerBlock), channels_(channels) {}

void SilenceDetector::Feed(std::span<const SamplePeak> peaks) {
  // Peaks that do not fill a whole block at the end of a call are ignored, not kept for the next
  // call. The channel count is the step, so it must be above 0.
  for (std::size_t first = 0; first + channels_ <= peaks.size(); first += channels_) {
    levels_.push_back(Magnitude(peaks.subspan(first, channels_)));
  }
}

SilenceReport SilenceDetector::Finish(std::int64_t frameCount) {
  SilenceReport report;
  report.FrameCount = frameCount;
  const auto blocks = static_cast<std::size_t>((frameCount + framesPerBlock_ - 1) / framesPerBlock_);
  // Drops levels beyond the given frame count, so that no burst can start after the end.
  levels_.resize(std::min(levels_.size(), blocks));
  if (!levels_.empty()) {
    const auto [quietest, loudest] = std::minmax_element(levels_.begin(), levels_.end());
    report.QuietestDb = MagnitudeDb(*quietest);
    report.LoudestDb = MagnitudeDb(*loudest);
    // At 44100 Hz this is 11025 / 441 = 25 blocks.
    const auto window = static_cast<std::size_t>(std::max<std::int64_t>(1, MsToFrames(kFloorWindowMs, sampleRate_) / framesPerBlock_));
    report.FloorDb = MagnitudeDb(NoiseFloor(levels_, window));
  }
  if (parameters_.ThresholdDb) {
    report.ThresholdDb = *parameters_.ThresholdDb;
  } else {
    // Rounded as it is shown, so that typing the shown value gives the same cuts.
    const double automatic = std::clamp(report.FloorDb.value_or(kLowestAutoThresholdDb) + kAutoThresholdMarginDb,
                                        kLowestAutoThresholdDb, kHighestAutoThresholdDb);
    // A floor of -60.32 dB gives -54.3. A floor of minus infinity stays infinite with the margin
    // added and is brought up to -80 by the clamp.
    report.ThresholdDb = std::round(automatic * 10) / 10;
  }

  // At least one frame, as a gap of 0 would split adjacent loud blocks. The burst gap is capped at
  // this value, so that a minimum silence under 200 ms is not swallowed inside a burst.
  const std::int64_t minSilence = std::max<std::int64_t>(1, MsToFrames(parameters_.MinSilenceMs, sampleRate_));
  const std::vector<Burst> bursts = Bursts(levels_, ThresholdMagnitude(report.ThresholdDb), framesPerBlock_, frameCount,
                                           std::min(MsToFrames(kBurstGapMs, sampleRate_), minSilence));
  std::vector<FrameSpan> sounding;  // the bursts that are not clicks
  for (const Burst& burst : bursts) {
    // 50 ms at 44100 Hz are 2205 frames, so five loud blocks of 441 are a click and six are not.
    // Two pops of 30 ms that are 100 ms apart form one burst of 60 ms and count as sound.
    if (burst.loudFrames <= MsToFrames(kClickMs, sampleRate_)) {
      ++report.ClicksIgnored;
    } else {
      sounding.push_back(burst.span);
    }
  }
  // Measured before sounds are joined, so it includes silences too short to cut at, and runs
  // straight across ignored clicks.
  report.LongestSilenceFrames = LongestSilence(sounding, frameCount);
  const std::vector<FrameSpan> sounds =
      parameters_.Tracks > 0
          ? SoundsByTrackCount(sounding, parameters_.Tracks, MsToFrames(parameters_.MinSegmentMs, sampleRate_))
          : SoundsBySilences(sounding, parameters_, sampleRate_, report.Dropped);
  report.Segments = Padded(sounds, MsToFrames(parameters_.PadMs, sampleRate_), frameCount);
  // Leaves the detector empty, so levels fed afterwards start a new recording.
  levels_.clear();
  return report;
}

SilenceReport DetectSilence(std::span<const SamplePeak> peaks, const SilenceParameters& parameters,
                            std::uint32_t sampleRate, int channels, std::int64_t framesPerBlock,
                            std::int64_t frameCount) {
  SilenceDetector detector(parameters, sampleRate, channels, framesPerBlock);
  detector.Feed(peaks);
  return detector.Finish(frameCount);
}

}  // namespace k7
