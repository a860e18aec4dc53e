/*
 * Pins the conversions between milliseconds, sample frames and CUE frames, and the minute and
 * second texts, to fixed tables of results. Each way of rounding has its own column, because
 * neighbouring functions differ by one at certain inputs and callers depend on which one they get.
 * The tables cover common rates; separate tests cover the ends of the 64-bit range, the way from
 * milliseconds to frames and back, and rounding at the edges.
 */
#include <gtest/gtest.h>

#include "core/Timing.h"

#include <limits>

// Every expected value below is what the conversions gave before they were gathered here: the
// writer's and player's double rule, the band's column rule, detection's integer rules, the
// marks files' source end, the CUE frames and the four time texts.

namespace k7 {
namespace {

// The two results differ only where the floating-point product falls just short of a whole frame.
// 4007 ms at 8000 Hz is exactly 32056 frames: the integer rule gives that, the truncated one
// 32055.
struct MsCase {
  std::int64_t ms;
  std::uint32_t rate;
  std::int64_t truncated;  // MsToFrameTruncated
  std::int64_t down;       // MsToFramesDown
};

class MsToFrames : public testing::TestWithParam<MsCase> {};

TEST_P(MsToFrames, KeepTheirRounding) {
  const MsCase& c = GetParam();
  EXPECT_EQ(MsToFrameTruncated(c.ms, c.rate), c.truncated);
  EXPECT_EQ(MsToFramesDown(c.ms, c.rate), c.down);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, MsToFrames,
    testing::Values(MsCase{0, 8000, 0, 0}, MsCase{1, 8000, 8, 8}, MsCase{7, 8000, 56, 56}, MsCase{999, 8000, 7992, 7992},
                    MsCase{4007, 8000, 32055, 32056}, MsCase{2147483647, 8000, 17179869176, 17179869176},
                    MsCase{1, 44100, 44, 44}, MsCase{7, 44100, 308, 308}, MsCase{1001, 44100, 44144, 44144},
                    MsCase{2050, 44100, 90404, 90405}, MsCase{59999, 44100, 2645955, 2645955},
                    MsCase{2147483647, 44100, 94704028832, 94704028832}, MsCase{1, 48000, 48, 48},
                    MsCase{145, 48000, 6959, 6960}, MsCase{3600001, 48000, 172800048, 172800048},
                    MsCase{2147483647, 48000, 103079215056, 103079215056}, MsCase{289, 96000, 27743, 27744},
                    MsCase{999, 96000, 95904, 95904}, MsCase{2147483647, 96000, 206158430112, 206158430112}));

// The first two columns are measured against MsToFrameTruncated, the last two against exact
// division. Frame 32055 at 8000 Hz is 4006.875 ms, so down is 4006 and up 4007; yet reached is
// already 4007, since that millisecond truncates to frame 32055. For frame 32056, exactly 4007 ms,
// firstFrom is 4008, because 4007 still lands one frame earlier.
struct FrameCase {
  std::int64_t frame;
  std::uint32_t rate;
  std::int64_t reached;    // FrameToMsReached
  std::int64_t firstFrom;  // FrameToFirstMsFrom
  std::int64_t down;       // FrameToMsDown
  std::int64_t up;         // FrameToMsUp
};

class FramesToMs : public testing::TestWithParam<FrameCase> {};

TEST_P(FramesToMs, KeepTheirRounding) {
  const FrameCase& c = GetParam();
  EXPECT_EQ(FrameToMsReached(c.frame, c.rate), c.reached);
  EXPECT_EQ(FrameToFirstMsFrom(c.frame, c.rate), c.firstFrom);
  EXPECT_EQ(FrameToMsDown(c.frame, c.rate), c.down);
  EXPECT_EQ(FrameToMsUp(c.frame, c.rate), c.up);
}

// Far past 32 bits, yet a thousand times this is still below 2^53, so a double holds the product
// exactly.
constexpr std::int64_t kTebiFrames = std::int64_t{1} << 40;

INSTANTIATE_TEST_SUITE_P(
    Rates, FramesToMs,
    testing::Values(FrameCase{0, 8000, 0, 0, 0, 0}, FrameCase{7, 8000, 0, 1, 0, 1},
                    FrameCase{32055, 8000, 4007, 4007, 4006, 4007}, FrameCase{32056, 8000, 4007, 4008, 4007, 4007},
                    FrameCase{44099, 8000, 5512, 5513, 5512, 5513},
                    FrameCase{kTebiFrames, 8000, 137438953472, 137438953472, 137438953472, 137438953472},
                    FrameCase{1, 44100, 0, 1, 0, 1}, FrameCase{44, 44100, 1, 1, 0, 1}, FrameCase{45, 44100, 1, 2, 1, 2},
                    FrameCase{90404, 44100, 2050, 2050, 2049, 2050}, FrameCase{90405, 44100, 2050, 2051, 2050, 2050},
                    FrameCase{44099, 44100, 999, 1000, 999, 1000}, FrameCase{44100, 44100, 1000, 1000, 1000, 1000},
                    FrameCase{kTebiFrames, 44100, 24932236457, 24932236458, 24932236457, 24932236458},
                    FrameCase{47, 48000, 0, 1, 0, 1}, FrameCase{48, 48000, 1, 1, 1, 1},
                    FrameCase{6959, 48000, 145, 145, 144, 145}, FrameCase{6960, 48000, 145, 146, 145, 145},
                    FrameCase{47999, 48000, 999, 1000, 999, 1000},
                    FrameCase{kTebiFrames, 48000, 22906492245, 22906492246, 22906492245, 22906492246},
                    FrameCase{95, 96000, 0, 1, 0, 1}, FrameCase{96, 96000, 1, 1, 1, 1},
                    FrameCase{27743, 96000, 289, 289, 288, 289}, FrameCase{27744, 96000, 289, 290, 289, 289},
                    FrameCase{96001, 96000, 1000, 1001, 1000, 1001},
                    FrameCase{kTebiFrames, 96000, 11453246122, 11453246123, 11453246122, 11453246123}));

// Sizes a crafted header can claim: no product overflows, and what lies past the 64-bit range
// is its end.
TEST(Timing, SizesPastTwoToThe62NeverOverflow) {
  // Multiplied by 1000 this no longer fits 64 bits, though at 44100 Hz the quotient does, so the
  // exact result is expected there and not the limit.
  constexpr std::int64_t kHuge = std::int64_t{1} << 62;
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(FrameToMsDown(kHuge, 44100), 104573379102661857);
  EXPECT_EQ(FrameToMsUp(kHuge, 44100), 104573379102661858);
  // At one frame a second the result itself is out of range, so it stops at the largest value; a
  // negative one stops at the smallest, as checked below.
  EXPECT_EQ(FrameToMsDown(kHuge, 1), kMost);
  EXPECT_EQ(FrameToMsUp(kMost, 1), kMost);
  EXPECT_EQ(MsToFramesDown(kHuge, 4294967295u), kMost);
  EXPECT_EQ(MsToFrameTruncated(kMost, 4294967295u), kMost);
  EXPECT_EQ(MsToFrameTruncated(std::numeric_limits<std::int64_t>::min(), 4294967295u),
            std::numeric_limits<std::int64_t>::min());
  // 2^62 * 75 / 1000 ends in 092.8 and is rounded up to 093. The way back multiplies by 1000 / 75
  // and leaves the range.
  EXPECT_EQ(MsToCueFrames(kHuge), 345876451382054093);
  EXPECT_EQ(CueFramesToMs(kHuge), kMost);
  // Where a double no longer holds every frame, the exact rule answers.
  for (const std::uint32_t rate : {1u, 44100u, 4294967295u}) {
    for (const std::int64_t frame : {kHuge, kMost}) {
      EXPECT_EQ(FrameToMsReached(frame, rate), FrameToMsDown(frame, rate)) << rate;
      EXPECT_EQ(FrameToFirstMsFrom(frame, rate), FrameToMsUp(frame, rate)) << rate;
    }
  }
}

TEST(FrameToMsReached, IsNoneBeforeTheFirstFrameOrWithoutARate) {
  // Both inputs give 0: a negative frame no negative time, and a rate of 0 no division by zero.
  EXPECT_EQ(FrameToMsReached(-5, 44100), 0);
  EXPECT_EQ(FrameToMsReached(100, 0), 0);
}

TEST(FrameToMsReached, ReadsEveryMillisecondBackAtCommonRates) {
  for (const std::uint32_t rate : {8000u, 11025u, 22050u, 44100u, 48000u, 96000u}) {
    for (std::int64_t ms = 0; ms < 5000; ++ms) {
      // Only the matching inverse passes: 1 ms at 44100 Hz truncates to frame 44, which
      // FrameToMsDown reads as 0. It also takes a rate of at least 1000, below which two
      // milliseconds can share a frame.
      ASSERT_EQ(FrameToMsReached(MsToFrameTruncated(ms, rate), rate), ms) << rate;
    }
  }
}

TEST(CueFrames, RoundToTheNearestAtTheEdges) {
  // There are 75 CUE frames in a second: 6 ms is 0.45 of a frame and 7 ms is 0.525. The values fit
  // (ms * 75 + 500) / 1000 cut towards zero, which turns -14 into -550 / 1000, so 0, and -20 into
  // -1000 / 1000, so -1.
  EXPECT_EQ(MsToCueFrames(6), 0);
  EXPECT_EQ(MsToCueFrames(7), 1);
  EXPECT_EQ(MsToCueFrames(-14), 0);
  EXPECT_EQ(MsToCueFrames(-20), -1);
  EXPECT_EQ(MsToCueFrames(2147483647), 161061274);
  EXPECT_EQ(CueFramesToMs(161061273), 2147483640);
  // The result lies past the largest 32-bit value, and 6 ms after the 2147483647 that rounds to
  // this CUE frame above.
  EXPECT_EQ(CueFramesToMs(161061274), 2147483653);
}

struct ClockCase {
  std::int64_t ms;
  const char* spaced;     // SpacedMinutesSeconds
  std::int64_t millis;    // ClockPartsOf(ms).Millis
  const char* texts[4];   // MinutesSecondsText with 0 to 3 decimals
};

class ClockTexts : public testing::TestWithParam<ClockCase> {};

TEST_P(ClockTexts, Read) {
  const ClockCase& c = GetParam();
  EXPECT_EQ(SpacedMinutesSeconds(c.ms), c.spaced);
  EXPECT_EQ(ClockPartsOf(c.ms).Millis, c.millis);
  // The negative case leaves its texts as null pointers, so the loop must not reach them.
  if (c.ms < 0) return;
  for (int decimals = 0; decimals < 4; ++decimals) EXPECT_EQ(MinutesSecondsText(c.ms, decimals), c.texts[decimals]);
}

// Decimals are cut, not rounded: 59999 ms reads 0:59 and never 1:00, and 83560 with one decimal
// ends in .5. Minutes run on past 59 without hours. Division goes towards zero, so -61500 gives -1
// in both places and -500 left over.
INSTANTIATE_TEST_SUITE_P(
    Times, ClockTexts,
    testing::Values(ClockCase{0, "0 : 0", 0, {"0:00", "0:00.0", "0:00.00", "0:00.000"}},
                    ClockCase{7, "0 : 0", 7, {"0:00", "0:00.0", "0:00.00", "0:00.007"}},
                    ClockCase{59999, "0 : 59", 999, {"0:59", "0:59.9", "0:59.99", "0:59.999"}},
                    ClockCase{83560, "1 : 23", 560, {"1:23", "1:23.5", "1:23.56", "1:23.560"}},
                    ClockCase{3600000, "60 : 0", 0, {"60:00", "60:00.0", "60:00.00", "60:00.000"}},
                    ClockCase{2147483647, "35791 : 23", 647, {"35791:23", "35791:23.6", "35791:23.64", "35791:23.647"}},
                    ClockCase{-61500, "-1 : -1", -500, {}}));

TEST(MinutesSecondsOfSeconds, PadsTheSeconds) {
  EXPECT_EQ(MinutesSecondsOfSeconds(0), "0:00");
  EXPECT_EQ(MinutesSecondsOfSeconds(83), "1:23");
  EXPECT_EQ(MinutesSecondsOfSeconds(3600), "60:00");
  // This is 2^53 + 1, which a double cannot hold: rounded to the even neighbour below, the text
  // would end in :32.
  EXPECT_EQ(MinutesSecondsOfSeconds(9007199254740993), "150119987579016:33");
}

}  // namespace
}  // namespace k7
