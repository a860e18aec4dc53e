/*
 * Tests silence detection on made-up peak lists, with no audio file involved. Short descriptions
 * of loud and silent stretches are expanded into one peak pair per block and passed to
 * DetectSilence, or piece by piece to a SilenceDetector, and the proposed segments, dropped sounds
 * and levels are compared with values worked out by hand. The rate and block length are chosen so
 * that frame numbers read as milliseconds. The cases cover cutting, joining, dropping, padding,
 * the automatic threshold and a requested track count.
 */
#include "analysis/SilenceDetector.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/Timing.h"

namespace k7 {
namespace {

// At 1000 frames a second and 10 frames a block, a block is 10 ms and a frame 1 ms.
constexpr std::uint32_t kRate = 1000;
constexpr std::int64_t kBlock = 10;
constexpr double kLoud = -6.0;
// Low enough that PeakAt truncates the magnitude to 0: 2^31 * 10^-10 is about 0.2. These blocks
// are therefore digital silence, with a level of minus infinity rather than -200 dB.
constexpr double kSilent = -200.0;

struct Run {
  int blocks;
  double db;
};

// The cap matters at 0 dB, where 2^31 would not fit into 32 bits. The minimum gets only half the
// magnitude, so the maximum alone sets the block's level.
SamplePeak PeakAt(double db) {
  const auto magnitude = static_cast<std::int32_t>(std::min(2147483647.0, std::ldexp(std::pow(10.0, db / 20), 31)));
  return {static_cast<std::int32_t>(-magnitude / 2), magnitude};
}

// Gives one entry per block, which is right for a single channel only; the two-channel test builds
// its list by hand.
std::vector<SamplePeak> Blocks(const std::vector<Run>& runs) {
  std::vector<SamplePeak> peaks;
  for (const Run& run : runs) peaks.insert(peaks.end(), run.blocks, PeakAt(run.db));
  return peaks;
}

// A threshold of -48 dB, a minimum silence of 1500 ms and a minimum segment of 1000 ms, or 150 and
// 100 blocks. The expected spans below depend on these numbers.
SilenceParameters Parameters(std::int32_t padMs = 0) { return {-48.0, 1500, 1000, padMs}; }

// The frame count makes every block full length. Tests that need a short last block or a second
// channel call DetectSilence themselves.
SilenceReport Detect(const std::vector<Run>& runs, const SilenceParameters& parameters) {
  const std::vector<SamplePeak> peaks = Blocks(runs);
  return DetectSilence(peaks, parameters, kRate, 1, kBlock, static_cast<std::int64_t>(peaks.size()) * kBlock);
}

// Keeps the padded Segment and leaves out the Sound it was made from, so padding shows in the
// compared spans.
std::vector<FrameSpan> SegmentsOf(const SilenceReport& report) {
  std::vector<FrameSpan> spans;
  for (const ProposedSegment& proposal : report.Segments) spans.push_back(proposal.Segment);
  return spans;
}

// Spans are half-open: 100 loud blocks at the start are {0, 1000}. Ignored clicks must not appear
// in the dropped list, while a sound that is too short and too far from others must.
struct DecisionCase {
  const char* name;
  std::vector<Run> runs;
  std::int32_t padMs;
  std::vector<FrameSpan> segments;  // in frames, which are milliseconds here
  std::vector<FrameSpan> dropped;
};

class SilenceDecision : public testing::TestWithParam<DecisionCase> {};

TEST_P(SilenceDecision, ProposesTheExpectedSegments) {
  const DecisionCase& c = GetParam();
  const SilenceReport report = Detect(c.runs, Parameters(c.padMs));
  EXPECT_EQ(SegmentsOf(report), c.segments);
  EXPECT_EQ(report.Dropped, c.dropped);
}

// Clicks do not break a silence: in the crackle case two silences of 1000 ms, each too short to
// cut, act as one from 1000 to 3140. A short sound joins a neighbour 1600 ms away, but one with
// 3000 ms on both sides is dropped. Padding then treats that dropped sound as silence: between
// sounds ending at 1000 and starting at 7100 it stops at 4050, inside the dropped span. At the
// file start, a sound at 200 padded by 250 is held at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SilenceDecision,
    testing::Values(
        DecisionCase{"TonesBetweenSilences",
                     {{100, kLoud}, {200, kSilent}, {150, kLoud}, {300, kSilent}, {120, kLoud}},
                     0,
                     {{0, 1000}, {3000, 4500}, {7500, 8700}},
                     {}},
        DecisionCase{"LeadingAndTrailingSilenceAreNoSegments",
                     {{80, kSilent}, {100, kLoud}, {200, kSilent}, {100, kLoud}, {90, kSilent}},
                     0,
                     {{800, 1800}, {3800, 4800}},
                     {}},
        DecisionCase{"ShortDipDoesNotCut", {{100, kLoud}, {149, kSilent}, {100, kLoud}}, 0, {{0, 3490}}, {}},
        DecisionCase{"DipOfTheMinimumCuts", {{100, kLoud}, {150, kSilent}, {100, kLoud}}, 0,
                     {{0, 1000}, {2500, 3500}}, {}},
        DecisionCase{"ClickInsideSilenceIsIgnored",
                     {{150, kLoud}, {200, kSilent}, {1, kLoud}, {200, kSilent}, {150, kLoud}},
                     0,
                     {{0, 1500}, {5510, 7010}},
                     {}},
        DecisionCase{"CrackleOfCloseClicksIsIgnored",
                     {{100, kLoud}, {100, kSilent}, {2, kLoud}, {10, kSilent}, {2, kLoud}, {100, kSilent}, {100, kLoud}},
                     0,
                     {{0, 1000}, {3140, 4140}},
                     {}},
        DecisionCase{"ShortSoundJoinsTheNearerNeighbour",
                     {{100, kLoud}, {160, kSilent}, {50, kLoud}, {200, kSilent}, {100, kLoud}},
                     0,
                     {{0, 3100}, {5100, 6100}},
                     {}},
        DecisionCase{"ShortSoundJoinsTheNextWhenThatIsNearer",
                     {{100, kLoud}, {250, kSilent}, {50, kLoud}, {160, kSilent}, {100, kLoud}},
                     0,
                     {{0, 1000}, {3500, 6600}},
                     {}},
        DecisionCase{"ShortSoundsNearEachOtherJoin",
                     {{100, kLoud}, {400, kSilent}, {20, kLoud}, {150, kSilent}, {20, kLoud}, {400, kSilent},
                      {100, kLoud}},
                     0,
                     {{0, 1000}, {5000, 6900}, {10900, 11900}},
                     {}},
        DecisionCase{"ShortSoundJoinsNeighbourAcrossShortSilence",
                     {{30, kLoud}, {50, kSilent}, {100, kLoud}, {200, kSilent}, {100, kLoud}},
                     0,
                     {{0, 1800}, {3800, 4800}},
                     {}},
        DecisionCase{"ShortSoundStandingAloneIsDropped", {{50, kSilent}, {99, kLoud}, {50, kSilent}}, 0, {},
                     {{500, 1490}}},
        DecisionCase{"NothingButSilence", {{500, kSilent}}, 0, {}, {}},
        DecisionCase{"NoSilenceAtAll", {{500, kLoud}}, 0, {{0, 5000}}, {}},
        DecisionCase{"PaddingStopsAtTheMiddleOfTheSilence",
                     {{100, kLoud}, {160, kSilent}, {100, kLoud}},
                     1000,
                     {{0, 1800}, {1800, 3600}},
                     {}},
        DecisionCase{"PaddingStopsAtTheFileEnds",
                     {{20, kSilent}, {100, kLoud}, {30, kSilent}},
                     250,
                     {{0, 1450}},
                     {}},
        DecisionCase{"PaddingWithinRoom",
                     {{50, kSilent}, {100, kLoud}, {200, kSilent}, {100, kLoud}, {50, kSilent}},
                     250,
                     {{250, 1750}, {3250, 4750}},
                     {}},
        DecisionCase{"DroppedSoundCountsAsSilenceForTheMiddle",
                     {{100, kLoud}, {300, kSilent}, {10, kLoud}, {300, kSilent}, {100, kLoud}},
                     5000,
                     {{0, 4050}, {4050, 8100}},
                     {{4000, 4100}}},
        DecisionCase{"NoiseFloorUnderTheThresholdIsSilence",
                     {{100, -10}, {200, -60}, {100, -10}},
                     0,
                     {{0, 1000}, {3000, 4000}},
                     {}}),
    [](const testing::TestParamInfo<DecisionCase>& info) { return info.param.name; });

// -20 dB is a tenth of full scale, rounded up to 214748365. The first six blocks reach it and are
// sound; the last six peak one step lower, on the negative side, and must be silent. The 60 ms
// between them is too short to cut, so if they counted as sound the span would end at 180, not 60.
TEST(SilenceDetector, ThresholdIsInclusiveForSound) {
  SilenceParameters parameters = Parameters();
  parameters.MinSegmentMs = 0;
  parameters.ThresholdDb = -20.0;
  const double exact = std::pow(10.0, -20.0 / 20);
  const auto at = static_cast<std::int32_t>(std::ceil(std::ldexp(exact, 31)));
  std::vector<SamplePeak> peaks(6, SamplePeak{0, at});  // longer than a click
  peaks.insert(peaks.end(), 6, SamplePeak{0, 0});
  peaks.insert(peaks.end(), 6, SamplePeak{-at + 1, 0});
  const SilenceReport report = DetectSilence(peaks, parameters, kRate, 1, kBlock, 180);
  ASSERT_EQ(report.Segments.size(), 1u);
  EXPECT_EQ(report.Segments[0].Sound, (FrameSpan{0, 60}));
}

TEST(SilenceDetector, EveryChannelMustBeQuiet) {
  SilenceParameters parameters = Parameters();
  // Without this the 60 ms sound would fall under the 1000 ms minimum and be dropped.
  parameters.MinSegmentMs = 0;
  // Two channels: the second is loud in blocks 1 to 6 only, the first never.
  std::vector<SamplePeak> peaks = {PeakAt(kSilent), PeakAt(kSilent)};
  // Entries are interleaved by channel, so each block adds a pair: 16 entries make the 8 blocks,
  // or 80 frames, passed below.
  for (int block = 1; block <= 6; ++block) peaks.insert(peaks.end(), {PeakAt(kSilent), PeakAt(kLoud)});
  peaks.insert(peaks.end(), {PeakAt(kSilent), PeakAt(kSilent)});
  const SilenceReport report = DetectSilence(peaks, parameters, kRate, 2, kBlock, 80);
  ASSERT_EQ(report.Segments.size(), 1u);
  EXPECT_EQ(report.Segments[0].Sound, (FrameSpan{10, 70}));
}

TEST(SilenceDetector, FedInPiecesGivesTheSameReport) {
  const std::vector<SamplePeak> peaks =
      Blocks({{30, kSilent}, {100, kLoud}, {40, kSilent}, {120, kLoud}, {170, kSilent}, {3, kLoud}, {200, kSilent},
              {101, kLoud}});
  // The 764 blocks make 7640 frames, less 7. The last sound runs from 6630 to 7633, so at 1003 ms
  // it still meets the minimum segment; with 100 blocks instead of 101 it would not.
  const std::int64_t frames = static_cast<std::int64_t>(peaks.size()) * kBlock - 7;  // a short last block
  const SilenceReport whole = DetectSilence(peaks, Parameters(250), kRate, 1, kBlock, frames);
  // Pieces of 7 and 64 do not divide 764, so runs are split between calls and the last piece is
  // shorter. The std::min keeps subspan within the list.
  for (std::size_t piece : {1u, 7u, 64u}) {
    SilenceDetector detector(Parameters(250), kRate, 1, kBlock);
    for (std::size_t first = 0; first < peaks.size(); first += piece) {
      detector.Feed(std::span(peaks).subspan(first, std::min(piece, peaks.size() - first)));
    }
    // The total length is given only here, after the last Feed, so the end of the short block can
    // be settled no earlier.
    const SilenceReport pieces = detector.Finish(frames);
    EXPECT_EQ(SegmentsOf(pieces), SegmentsOf(whole)) << piece;
    EXPECT_EQ(pieces.Dropped, whole.Dropped) << piece;
  }
  ASSERT_EQ(whole.Segments.size(), 2u);
  // The 250 ms of padding has no room after the sound and must not reach past the last frame.
  EXPECT_EQ(whole.Segments[1].Segment.End, frames);  // the last sound ends in the short block
}

// The threshold is given, so it comes back unchanged, yet the floor is still measured: minus
// infinity, from the digital silence. The longest silence is the 230 blocks in the middle. The
// tolerance on the loudest level allows for PeakAt's truncation.
TEST(SilenceDetector, ReportsLevelsAndTheLongestSilence) {
  const SilenceReport report = Detect({{10, kSilent}, {100, -20}, {230, kSilent}, {100, -3}, {5, -70}}, Parameters());
  ASSERT_TRUE(report.QuietestDb && report.LoudestDb);
  EXPECT_TRUE(std::isinf(*report.QuietestDb) && *report.QuietestDb < 0);
  EXPECT_NEAR(*report.LoudestDb, -3.0, 0.01);
  EXPECT_EQ(report.LongestSilenceFrames, 2300);
  EXPECT_TRUE(report.FloorDb && std::isinf(*report.FloorDb));
  EXPECT_EQ(report.ThresholdDb, -48.0);

  // With no blocks there is no level to report, so the optional stays empty instead of holding a
  // number.
  const SilenceReport empty = DetectSilence({}, Parameters(), kRate, 1, kBlock, 0);
  EXPECT_FALSE(empty.QuietestDb);
  EXPECT_TRUE(empty.Segments.empty());
}

// The automatic threshold stands a margin above the loudest block of the quietest quarter second.
TEST(SilenceDetector, AutomaticThresholdFollowsTheNoiseFloor) {
  SilenceParameters parameters = Parameters();
  // With no threshold set, the detector has to choose one from the peaks.
  parameters.ThresholdDb.reset();
  // A floor at -50 dB with a few louder noise blocks, which the quietest window leaves out.
  const SilenceReport report =
      Detect({{100, -50}, {3, -47}, {100, -50}, {200, -20}, {200, -50}, {200, -30}, {100, -50}}, parameters);
  ASSERT_TRUE(report.FloorDb);
  EXPECT_NEAR(*report.FloorDb, -50.0, 0.01);
  EXPECT_DOUBLE_EQ(report.ThresholdDb, -44.0);
  // The -47 dB blocks lie under the chosen -44 dB, so the first silence is unbroken for 203 blocks
  // and the first sound starts at 2030.
  EXPECT_EQ(SegmentsOf(report), (std::vector<FrameSpan>{{2030, 4030}, {6030, 8030}}));

  // Digital silence between the sounds: the lowest automatic threshold.
  const SilenceReport digital = Detect({{100, kSilent}, {200, -70}, {200, kSilent}}, parameters);
  // A margin above a floor of minus infinity would still be minus infinity, so the lower limit
  // applies. The -70 dB stretch has to count as sound at that limit.
  EXPECT_DOUBLE_EQ(digital.ThresholdDb, kLowestAutoThresholdDb);
  EXPECT_EQ(SegmentsOf(digital), (std::vector<FrameSpan>{{1000, 3000}}));

  // No silence at all: the quietest stretch is no floor, and the whole recording is one sound.
  const SilenceReport loud = Detect({{300, -3}, {200, -12}, {300, -3}}, parameters);
  // The same 6 dB margin above the -12 dB stretch would give -6 dB and turn its 2000 ms into a
  // cut. The upper limit keeps the threshold low enough for that stretch to stay sound.
  EXPECT_DOUBLE_EQ(loud.ThresholdDb, kHighestAutoThresholdDb);
  EXPECT_EQ(SegmentsOf(loud), (std::vector<FrameSpan>{{0, 8000}}));
}

struct TracksCase {
  std::int32_t tracks;
  std::int32_t minSegmentMs;
  std::vector<FrameSpan> segments;
};

// Sounds 0-1000, 2500-3500, 6500-7500 and 9500-10500 ms: silences of 1.5, 3 and 2 s.
TEST(SilenceDetector, TrackCountCutsAtTheLongestSilencesTheMinimumSegmentAllows) {
  // The k7:: is needed: inside a TEST body a plain Run would find the member function of
  // testing::Test first.
  const std::vector<k7::Run> runs = {{100, kLoud}, {150, kSilent}, {100, kLoud}, {300, kSilent},
                                 {100, kLoud}, {200, kSilent}, {100, kLoud}};
  // Three tracks need two cuts, taken at the 3 s and 2 s silences, and the 1.5 s one is bridged.
  // With a minimum segment of 1500 ms the 2 s cut would leave pieces of 1000 ms, so two segments
  // remain. Asking for 9 gives the four sounds there are.
  for (const TracksCase& c : {TracksCase{3, 1000, {{0, 3500}, {6500, 7500}, {9500, 10500}}},
                              TracksCase{2, 1000, {{0, 3500}, {6500, 10500}}},
                              TracksCase{1, 1000, {{0, 10500}}},
                              TracksCase{3, 1500, {{0, 3500}, {6500, 10500}}},
                              TracksCase{9, 1000, {{0, 1000}, {2500, 3500}, {6500, 7500}, {9500, 10500}}}}) {
    SilenceParameters parameters = Parameters();
    parameters.MinSegmentMs = c.minSegmentMs;
    parameters.Tracks = c.tracks;
    EXPECT_EQ(SegmentsOf(Detect(runs, parameters)), c.segments) << c.tracks << " tracks, " << c.minSegmentMs;
  }
}

// Frame 44099 lies at 999.98 ms, so it goes down to 999 and up to 1000, while an exact millisecond
// stays as it is. A block is 10 ms long but at least one frame: at 50 frames a second 10 ms is
// half a frame.
TEST(SilenceDetector, MillisecondsRoundOutward) {
  EXPECT_EQ(FrameToMsDown(44099, 44100), 999);
  EXPECT_EQ(FrameToMsUp(44099, 44100), 1000);
  EXPECT_EQ(FrameToMsUp(44100, 44100), 1000);
  EXPECT_EQ(FramesPerDetectionBlock(44100), 441);
  EXPECT_EQ(FramesPerDetectionBlock(50), 1);
}

}  // namespace
}  // namespace k7
