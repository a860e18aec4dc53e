#include "analysis/SilenceDetector.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "core/Timing.h"

namespace k7 {
namespace {

constexpr std::uint32_t kBlocksPerSecond = 100;
constexpr std::int32_t kBurstGapMs = 200;  // loud blocks closer than this belong to one burst
constexpr std::int64_t kLoneSilenceFactor = 2;

double MagnitudeDb(std::uint32_t magnitude) {
  if (magnitude == 0) return -std::numeric_limits<double>::infinity();
  return 20.0 * std::log10(static_cast<double>(magnitude) / kFullScale32);
}

// The lowest magnitude that counts as sound at `db`: digital silence is silent whatever the
// threshold, and a threshold above full scale leaves nothing loud.
std::int64_t ThresholdMagnitude(double db) {
  const double threshold = std::ceil(kFullScale32 * std::pow(10.0, db / 20.0));
  return static_cast<std::int64_t>(std::clamp(threshold, 1.0, kFullScale32 + 1.0));
}

// A length in milliseconds as whole frames; a negative length is none.
std::int64_t MsToFrames(std::int32_t ms, std::uint32_t sampleRate) { return MsToFramesDown(std::max(ms, 0), sampleRate); }

constexpr double kFloorShare = 0.05;      // the quietest twentieth of the blocks sets the floor's energy
constexpr double kQuietBlockDb = 3.0;     // blocks this near it are the quiet ones the floor is read from
constexpr double kFloorPeakShare = 0.9;   // the floor is the peak this share of the quiet blocks stays under
constexpr double kRecordingSpanDb = 30.0;  // blocks this near the loudest one mark where the recording is
constexpr double kNoSilenceDb = 25.0;     // a floor this near the loudest block is no silence's
constexpr std::int64_t kQuietEndStepBlocks = 10;  // a sound widens over quiet sound by this much at a time
constexpr double kNoiseEdgeDb = 6.0;      // a sound's edge this near the energy of the silence beside it is noise

double PowerDb(float power) {
  if (!(power > 0)) return -std::numeric_limits<double>::infinity();
  return 10.0 * std::log10(static_cast<double>(power));
}

// The power a magnitude has as the peak of a full-scale sine's share, full scale 1.0.
double SinePower(std::uint32_t magnitude) {
  const double amplitude = static_cast<double>(magnitude) / kFullScale32;
  return amplitude * amplitude / 2;
}

// The blocks' levels, and which of them are ticks: a peak far above the block's energy.
struct Blocks {
  const std::vector<std::uint32_t>& levels;
  const std::vector<float>& power;
  bool Tick(std::size_t i) const {
    const double amplitude = static_cast<double>(levels[i]) / kFullScale32;
    return amplitude * amplitude > static_cast<double>(power[i]) * kTickCrest;
  }
  static inline const double kTickCrest = std::pow(10.0, kTickCrestDb / 10);
};

// The energy below which `share` of the blocks in [first, last) lie.
float PowerShare(const std::vector<float>& power, std::size_t first, std::size_t last, double share) {
  std::vector<float> sorted(power.begin() + static_cast<std::ptrdiff_t>(first),
                            power.begin() + static_cast<std::ptrdiff_t>(last));
  const auto nth = sorted.begin() + static_cast<std::ptrdiff_t>(share * static_cast<double>(sorted.size() - 1));
  std::nth_element(sorted.begin(), nth, sorted.end());
  return *nth;
}

struct Floor {
  std::size_t first = 0;  // the blocks measured
  std::size_t last = 0;
  std::int64_t quietBlocks = 0;
  float power = 0;             // the quiet blocks' energy
  std::uint32_t magnitude = 0;  // the peak most of them stay under
  bool ofSilence = false;       // far enough below the loudest block to be a silence's
};

// Where the recording is, and its floor there; falls back to the whole file when that span
// holds no silence (a clean source whose silences are digital zeros, or none at all).
Floor MeasureFloor(const Blocks& blocks) {
  const std::size_t count = blocks.levels.size();
  float loudest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!blocks.Tick(i)) loudest = std::max(loudest, blocks.power[i]);
  }
  const auto near = static_cast<float>(loudest * std::pow(10.0, -kRecordingSpanDb / 10));
  Floor floor{0, count};
  while (floor.first < count && (blocks.Tick(floor.first) || blocks.power[floor.first] < near)) ++floor.first;
  while (floor.last > floor.first && (blocks.Tick(floor.last - 1) || blocks.power[floor.last - 1] < near)) --floor.last;
  if (floor.first == floor.last) floor = {0, count};
  floor.power = PowerShare(blocks.power, floor.first, floor.last, kFloorShare);
  if (PowerDb(floor.power) > PowerDb(loudest) - kNoSilenceDb && (floor.first > 0 || floor.last < count)) {
    floor = {0, count};
    floor.power = PowerShare(blocks.power, 0, count, kFloorShare);
  }
  floor.ofSilence = PowerDb(floor.power) <= PowerDb(loudest) - kNoSilenceDb;
  const auto quiet = static_cast<float>(floor.power * std::pow(10.0, kQuietBlockDb / 10));
  std::vector<std::uint32_t> peaks;
  for (std::size_t i = floor.first; i < floor.last; ++i) {
    if (blocks.power[i] <= quiet && !blocks.Tick(i)) peaks.push_back(blocks.levels[i]);
  }
  floor.quietBlocks = static_cast<std::int64_t>(peaks.size());
  if (!peaks.empty()) {
    const auto high = peaks.begin() + static_cast<std::ptrdiff_t>(kFloorPeakShare * static_cast<double>(peaks.size() - 1));
    std::nth_element(peaks.begin(), high, peaks.end());
    floor.magnitude = *high;
  }
  return floor;
}

struct Burst {
  FrameSpan span;
  std::int64_t loudFrames = 0;
  double power = 0;  // summed over its loud blocks
  std::int64_t loudBlocks = 0;
};

// Bursts of the blocks loud by their peak that are no ticks.
std::vector<Burst> Bursts(const Blocks& blocks, std::int64_t threshold, std::int64_t framesPerBlock,
                          std::int64_t frameCount, std::int64_t gapFrames, std::int64_t& ticks) {
  std::vector<Burst> bursts;
  bool inTick = false;
  for (std::size_t block = 0; block < blocks.levels.size(); ++block) {
    if (blocks.levels[block] < threshold) {
      inTick = false;
      continue;
    }
    if (blocks.Tick(block)) {
      if (!inTick) ++ticks;
      inTick = true;
      continue;
    }
    inTick = false;
    const std::int64_t start = static_cast<std::int64_t>(block) * framesPerBlock;
    const std::int64_t end = std::min(start + framesPerBlock, frameCount);
    if (bursts.empty() || start - bursts.back().span.End >= gapFrames) bursts.push_back({{start, start}});
    bursts.back().span.End = end;
    bursts.back().loudFrames += end - start;
    bursts.back().power += blocks.power[block];
    ++bursts.back().loudBlocks;
  }
  return bursts;
}

// The loudest block (ticks aside) and the energy of a span of frames: its loudest block's and
// its median block's, which a click or two leave where the rest of the span is.
struct SpanLevels {
  std::uint32_t magnitude = 0;
  float power = 0;
  float medianPower = 0;
};

SpanLevels LevelsOf(const Blocks& blocks, const FrameSpan& span, std::int64_t framesPerBlock) {
  SpanLevels levels;
  const auto first = static_cast<std::size_t>(span.Start / framesPerBlock);
  const auto last = std::min(blocks.levels.size(), static_cast<std::size_t>((span.End + framesPerBlock - 1) / framesPerBlock));
  if (first >= last) return levels;
  for (std::size_t i = first; i < last; ++i) {
    levels.power = std::max(levels.power, blocks.power[i]);
    if (!blocks.Tick(i)) levels.magnitude = std::max(levels.magnitude, blocks.levels[i]);
  }
  levels.medianPower = PowerShare(blocks.power, first, last, 0.5);
  return levels;
}

// What the decisions read of the blocks besides their peaks.
struct Context {
  Blocks blocks;
  std::int64_t framesPerBlock;
  double floorPower;  // 0 for digital silence or a recording without silence: no energy test applies

  double SoundPower() const { return floorPower * std::pow(10.0, kSoundOverFloorDb / 10); }
  bool QuietPassage(const FrameSpan& silence) const {
    return floorPower > 0 && LevelsOf(blocks, silence, framesPerBlock).medianPower >= SoundPower();
  }
};

// Each burst without the blocks at its ends that are loud by their peak only, their energy
// within kNoiseEdgeDb of the silence beside them (noise glued to a sound); a burst that is
// nothing else is noise, counted in `noise`.
std::vector<FrameSpan> WithoutNoiseEdges(const std::vector<FrameSpan>& bursts, std::int64_t threshold,
                                         std::int64_t frameCount, const Context& context, std::int64_t& noise) {
  const Blocks& blocks = context.blocks;
  const std::int64_t block = context.framesPerBlock;
  const double edge = std::pow(10.0, kNoiseEdgeDb / 10);
  const auto limitBeside = [&](const FrameSpan& silence) {
    if (silence.End - silence.Start < block) return 0.0;
    return LevelsOf(blocks, silence, block).medianPower * edge;
  };
  const auto sounds = [&](std::int64_t i, double limit) {
    const auto at = static_cast<std::size_t>(i);
    return blocks.levels[at] >= threshold && !blocks.Tick(at) && blocks.power[at] >= limit;
  };
  std::vector<FrameSpan> trimmed;
  for (std::size_t i = 0; i < bursts.size(); ++i) {
    const double before = limitBeside({i > 0 ? bursts[i - 1].End : 0, bursts[i].Start});
    const double after = limitBeside({bursts[i].End, i + 1 < bursts.size() ? bursts[i + 1].Start : frameCount});
    std::int64_t first = bursts[i].Start / block;
    std::int64_t last = (bursts[i].End + block - 1) / block;  // just after the last block
    while (first < last && !sounds(first, before)) ++first;
    while (last > first && !sounds(last - 1, after)) --last;
    if (first == last) {
      ++noise;
    } else {
      trimmed.push_back({std::max(bursts[i].Start, first * block), std::min(bursts[i].End, last * block)});
    }
  }
  return trimmed;
}

// Bursts joined across the silences shorter than `minSilence` and the quiet passages.
std::vector<FrameSpan> JoinAcrossShortSilences(const std::vector<FrameSpan>& bursts, std::int64_t minSilence,
                                               const Context& context) {
  std::vector<FrameSpan> sounds;
  for (const FrameSpan& burst : bursts) {
    if (!sounds.empty() && (burst.Start - sounds.back().End < minSilence ||
                            context.QuietPassage({sounds.back().End, burst.Start}))) {
      sounds.back().End = burst.End;
    } else {
      sounds.push_back(burst);
    }
  }
  return sounds;
}

// Each sound widened over the stretches beside it whose energy is a sound's though their peaks
// stay under the threshold (a quiet opening, a fade), a tenth of a second at a time, never into
// the sound beside it.
std::vector<FrameSpan> OverQuietEnds(std::vector<FrameSpan> sounds, std::int64_t frameCount, const Context& context) {
  const std::int64_t step = kQuietEndStepBlocks * context.framesPerBlock;
  const auto sounding = [&](std::int64_t start) {
    return LevelsOf(context.blocks, {start, start + step}, context.framesPerBlock).medianPower >= context.SoundPower();
  };
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    const std::int64_t before = i > 0 ? sounds[i - 1].End : 0;
    const std::int64_t after = i + 1 < sounds.size() ? sounds[i + 1].Start : frameCount;
    while (sounds[i].Start - step >= before && sounding(sounds[i].Start - step)) sounds[i].Start -= step;
    while (sounds[i].End + step <= after && sounding(sounds[i].End)) sounds[i].End += step;
  }
  return sounds;
}

// Takes out the short sounds far quieter than the nearest long sounds on both sides of them.
std::vector<FrameSpan> WithoutStrays(const std::vector<FrameSpan>& sounds, std::int64_t strayFrames,
                                     const Context& context, std::vector<FrameSpan>& strays) {
  const auto isShort = [&](std::size_t i) { return sounds[i].End - sounds[i].Start < strayFrames; };
  const auto loudest = [&](std::size_t i) { return LevelsOf(context.blocks, sounds[i], context.framesPerBlock).power; };
  const auto below = static_cast<float>(std::pow(10.0, -kStrayBelowDb / 10));
  std::vector<float> longBefore(sounds.size(), -1);  // the loudest block of the nearest long sound before
  for (std::size_t i = 1; i < sounds.size(); ++i) longBefore[i] = isShort(i - 1) ? longBefore[i - 1] : loudest(i - 1);
  std::vector<FrameSpan> kept;
  float longAfter = -1;
  std::vector<bool> stray(sounds.size(), false);
  for (std::size_t i = sounds.size(); i-- > 0;) {
    if (isShort(i) && longBefore[i] >= 0 && longAfter >= 0) {
      stray[i] = loudest(i) <= std::min(longBefore[i], longAfter) * below;
    }
    if (!isShort(i)) longAfter = loudest(i);
  }
  for (std::size_t i = 0; i < sounds.size(); ++i) (stray[i] ? strays : kept).push_back(sounds[i]);
  return kept;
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

std::vector<FrameSpan> SoundsBySilences(const std::vector<FrameSpan>& sounds, const SilenceParameters& parameters,
                                        std::uint32_t sampleRate, std::vector<FrameSpan>& dropped) {
  const std::int64_t minSilence = MsToFrames(parameters.MinSilenceMs, sampleRate);
  std::vector<FrameSpan> joined = sounds;
  while (JoinShortSoundsOnce(joined, dropped, MsToFrames(parameters.MinSegmentMs, sampleRate),
                             kLoneSilenceFactor * minSilence)) {
  }
  std::sort(dropped.begin(), dropped.end(), [](const FrameSpan& a, const FrameSpan& b) { return a.Start < b.Start; });
  return joined;
}

// Cuts at the longest silences between sounds, longest first, passing over a silence whose cut
// would leave a track shorter than the minimum segment, until `tracks` tracks are made.
std::vector<FrameSpan> SoundsByTrackCount(const std::vector<FrameSpan>& bursts, std::int32_t tracks,
                                          std::int64_t minSegment) {
  // Also keeps the size of the list of silences below from wrapping around.
  if (bursts.empty()) return {};
  // Silence i lies between sounds i and i + 1; cuts holds the silences chosen.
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

// What became of each silence between bursts, once the sounds are known.
std::vector<GapCandidate> GapVerdicts(const std::vector<FrameSpan>& bursts, const std::vector<FrameSpan>& sounds,
                                      std::int64_t minSilence, bool byTracks, const Context& context) {
  std::vector<GapCandidate> gaps;
  std::size_t next = 0;  // the first sound that ends after the gap starts
  for (std::size_t i = 0; i + 1 < bursts.size(); ++i) {
    const FrameSpan span{bursts[i].End, bursts[i + 1].Start};
    const SpanLevels levels = LevelsOf(context.blocks, span, context.framesPerBlock);
    GapCandidate gap{span, MagnitudeDb(levels.magnitude), PowerDb(levels.medianPower)};
    while (next < sounds.size() && sounds[next].End <= span.Start) ++next;
    if (next == sounds.size()) {
      gap.Verdict = GapVerdict::Outside;
    } else if (sounds[next].Start >= span.End) {
      gap.Verdict = next == 0 ? GapVerdict::Outside : GapVerdict::Cut;
    } else if (span.End - span.Start < minSilence) {
      gap.Verdict = GapVerdict::TooShort;
    } else if (context.QuietPassage(span)) {
      gap.Verdict = GapVerdict::QuietPassage;
    } else {
      gap.Verdict = byTracks ? GapVerdict::NotAmongLongest : GapVerdict::JoinsShortSound;
    }
    gaps.push_back(gap);
  }
  return gaps;
}

}  // namespace

double PeakDb(std::span<const SamplePeak> channels) { return MagnitudeDb(PeakMagnitude(channels)); }

// 44100 Hz gives 441 frames and 22050 Hz gives 220; rates below 100 Hz would give 0 without the
// lower bound.
std::int64_t FramesPerDetectionBlock(std::uint32_t sampleRate) {
  return std::max<std::int64_t>(1, sampleRate / kBlocksPerSecond);
}

SilenceDetector::SilenceDetector(const SilenceParameters& parameters, std::uint32_t sampleRate, int channels,
                                 std::int64_t framesPerBlock)
    : parameters_(parameters),
      sampleRate_(sampleRate),
      framesPerBlock_(framesPerBlock),
      channels_(channels),
      offsets_(channels, [this](std::uint32_t level, float power) {
        levels_.push_back(level);
        power_.push_back(power);
      }) {}

void SilenceDetector::Feed(std::span<const SamplePeak> peaks, std::span<const float> power,
                           std::span<const SampleMoments> moments) {
  std::size_t block = 0;
  for (std::size_t first = 0; first + channels_ <= peaks.size(); first += channels_, ++block) {
    if (!moments.empty() && block < power.size()) {
      offsets_.Add(peaks.subspan(first, channels_), power[block], moments.subspan(first, channels_));
      continue;
    }
    levels_.push_back(PeakMagnitude(peaks.subspan(first, channels_)));
    power_.push_back(block < power.size() ? power[block] : static_cast<float>(SinePower(levels_.back())));
  }
}

SilenceReport SilenceDetector::Finish(std::int64_t frameCount) {
  offsets_.Finish();
  SilenceReport report;
  report.FrameCount = frameCount;
  const auto blocks = static_cast<std::size_t>((frameCount + framesPerBlock_ - 1) / framesPerBlock_);
  levels_.resize(std::min(levels_.size(), blocks));
  power_.resize(levels_.size());
  const Blocks levels{levels_, power_};
  Floor floor;
  if (!levels_.empty()) {
    const auto [quietest, loudest] = std::minmax_element(levels_.begin(), levels_.end());
    report.QuietestDb = MagnitudeDb(*quietest);
    report.LoudestDb = MagnitudeDb(*loudest);
    floor = MeasureFloor(levels);
    report.FloorDb = MagnitudeDb(floor.magnitude);
    report.FloorPowerDb = PowerDb(floor.power);
    report.FloorSpan = {static_cast<std::int64_t>(floor.first) * framesPerBlock_,
                        std::min(static_cast<std::int64_t>(floor.last) * framesPerBlock_, frameCount)};
    report.FloorBlocks = floor.quietBlocks;
  }
  if (parameters_.ThresholdDb) {
    report.ThresholdDb = *parameters_.ThresholdDb;
  } else {
    // Rounded as it is shown, so that typing the shown value gives the same cuts.
    const double automatic = std::clamp(report.FloorDb.value_or(kLowestAutoThresholdDb) + kAutoThresholdMarginDb,
                                        kLowestAutoThresholdDb, kHighestAutoThresholdDb);
    report.ThresholdDb = std::round(automatic * 10) / 10;
  }

  const Context context{levels, framesPerBlock_, floor.ofSilence ? static_cast<double>(floor.power) : 0.0};
  const std::int64_t minSilence = std::max<std::int64_t>(1, MsToFrames(parameters_.MinSilenceMs, sampleRate_));
  const std::vector<Burst> bursts = Bursts(levels, ThresholdMagnitude(report.ThresholdDb), framesPerBlock_, frameCount,
                                           std::min(MsToFrames(kBurstGapMs, sampleRate_), minSilence),
                                           report.ClicksIgnored);
  std::vector<FrameSpan> sounding;  // the bursts that are neither clicks nor noise
  for (const Burst& burst : bursts) {
    if (burst.loudFrames <= MsToFrames(kClickMs, sampleRate_)) {
      ++report.ClicksIgnored;
    } else if (context.floorPower > 0 && burst.power / static_cast<double>(burst.loudBlocks) < context.SoundPower()) {
      ++report.NoiseBurstsIgnored;
    } else {
      sounding.push_back(burst.span);
    }
  }
  if (context.floorPower > 0) {
    sounding = WithoutNoiseEdges(sounding, ThresholdMagnitude(report.ThresholdDb), frameCount, context,
                                 report.NoiseBurstsIgnored);
  }
  report.LongestSilenceFrames = LongestSilence(sounding, frameCount);
  const bool byTracks = parameters_.Tracks > 0;
  const std::int64_t realSilence = byTracks ? std::min(minSilence, MsToFrames(kTrackSilenceMs, sampleRate_)) : minSilence;
  std::vector<FrameSpan> joined = JoinAcrossShortSilences(sounding, realSilence, context);
  if (context.floorPower > 0) joined = OverQuietEnds(std::move(joined), frameCount, context);
  joined = WithoutStrays(joined, MsToFrames(kStrayMs, sampleRate_), context, report.Strays);
  const std::vector<FrameSpan> sounds =
      byTracks ? SoundsByTrackCount(joined, parameters_.Tracks, MsToFrames(parameters_.MinSegmentMs, sampleRate_))
               : SoundsBySilences(joined, parameters_, sampleRate_, report.Dropped);
  report.Segments = Padded(sounds, MsToFrames(parameters_.PadMs, sampleRate_), frameCount);
  report.Gaps = GapVerdicts(sounding, sounds, realSilence, byTracks, context);
  levels_.clear();
  power_.clear();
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
