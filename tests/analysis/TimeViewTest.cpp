/*
 * Checks the arithmetic that maps between frames, milliseconds and pixel columns of a zoomable
 * view. A view starts as WholeView, and zooming, panning and resizing each return a changed copy
 * that stays within the source. The parameterised tests walk over the columns at several zooms,
 * because rounding goes wrong at single columns. The ruler tests check that marks keep a minimum
 * distance and that their labels show as many decimals as the step needs.
 */
#include "analysis/TimeView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/Timing.h"

namespace k7 {
namespace {

// A zoom given as frames per pixel, together with the frame at the left edge, which may be
// fractional.
struct ZoomCase {
  const char* name;
  std::uint32_t rate;
  double framesPerPixel;
  double firstFrame;
};

class TimeViewZoomTest : public ::testing::TestWithParam<ZoomCase> {
 protected:
  // Ten minutes of sound across 800 columns. The zoom is set directly, and the panning comes after
  // it because how far a view can move depends on its zoom.
  TimeView View() const {
    const ZoomCase& c = GetParam();
    TimeView view = WholeView(std::int64_t{c.rate} * 600, c.rate, 800);
    view.FramesPerPixel = c.framesPerPixel;
    return PannedTo(view, c.firstFrame);
  }
};

TEST_P(TimeViewZoomTest, AClickLandsOnTheFrameItsColumnShows) {
  const TimeView view = View();
  // True when a column spans at least one millisecond: 44.1 frames at 44100 Hz just do, a single
  // frame does not. Clicks are kept in whole milliseconds, so only then can each column have a
  // millisecond of its own.
  const bool columnsHoldAMillisecond = view.FramesPerPixel * 1000 >= view.SampleRate;
  for (int x = 0; x < view.Width; ++x) {
    const FrameRange column = FramesOfColumn(view, x);
    ASSERT_LT(column.First, column.Last);
    // Takes the middle of the column, then goes the way a stored mark goes: to a whole millisecond
    // and from there to a frame.
    const std::int64_t ms = MsAt(view, x + 0.5);
    const std::int64_t frame = MsToFrameTruncated(ms, view.SampleRate);
    if (columnsHoldAMillisecond) {
      EXPECT_GE(frame, column.First) << "x " << x;
      EXPECT_LT(frame, column.Last) << "x " << x;
      EXPECT_EQ(ColumnOfMs(view, ms), x);
    } else {
      // Finer than a millisecond: the nearest millisecond, at most one away.
      EXPECT_LE(std::abs(frame - column.First), static_cast<std::int64_t>(view.SampleRate / 1000) + 1) << "x " << x;
    }
  }
}

// Three hours at 44100 Hz are 476280000 frames, and at the finest zoom the column number passes
// the range of a 32-bit integer. The result must stay on the correct side of the view instead of
// wrapping round.
TEST(TimeView, ACursorFarOutsideAFineViewLiesOnItsOwnSide) {
  // Three hours at the finest zoom: the far end lies billions of columns away.
  TimeView view = ZoomedAround(WholeView(std::int64_t{44100} * 3 * 3600, 44100, 800), 0, 1e-9);
  EXPECT_GE(ColumnOfMs(view, 3LL * 3600 * 1000 - 1), view.Width);
  // Far past the end, so the view stops at the end of the source: the first millisecond is now
  // left of it and the last one is not.
  view = PannedTo(view, 1e12);
  EXPECT_LT(ColumnOfMs(view, 0), 0);
  EXPECT_GE(ColumnOfMs(view, 3LL * 3600 * 1000 - 1), 0);
}

// From one frame per pixel upwards, each column begins where the one before ends, so no frame is
// skipped or drawn twice. At finer zooms neighbouring columns share a frame, eight of them at
// 0.125, and the first frame may only never go backwards.
TEST_P(TimeViewZoomTest, ColumnsTileTheFramesWithoutGaps) {
  const TimeView view = View();
  for (int x = 0; x + 1 < view.Width; ++x) {
    if (view.FramesPerPixel >= 1) {
      EXPECT_EQ(FramesOfColumn(view, x).Last, FramesOfColumn(view, x + 1).First);
    }
    EXPECT_LE(FramesOfColumn(view, x).First, FramesOfColumn(view, x + 1).First);
  }
}

// In the first case 26460000 frames over 800 columns give 33075 per pixel, which is the whole
// view. The others mix fractional zooms and fractional left edges, and the last two are finer than
// a millisecond per column.
INSTANTIATE_TEST_SUITE_P(Zooms, TimeViewZoomTest,
                         ::testing::Values(ZoomCase{"whole_44100", 44100, 33075, 0}, ZoomCase{"seconds_48000", 48000, 600, 1234567.5},
                                           ZoomCase{"one_ms_per_column_44100", 44100, 44.1, 999999},
                                           ZoomCase{"odd_rate", 11025, 17.3, 5000.25},
                                           ZoomCase{"single_frames", 44100, 1, 300000},
                                           ZoomCase{"frames_eight_pixels_wide", 8000, 0.125, 160}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TimeView, ZoomKeepsTheFrameUnderThePointerAndStaysWithinTheSource) {
  const TimeView whole = WholeView(44100 * 60, 44100, 1000);
  EXPECT_TRUE(ShowsWhole(whole));
  TimeView view = whole;
  // Forty steps of 0.7 would take 2646 frames per pixel down to about 0.002, so the zoom limit is
  // reached on the way. Until then the frame under column 700 may move by one at most.
  for (int step = 0; step < 40; ++step) {
    const std::int64_t under = FrameAt(view, 700);
    view = ZoomedAround(view, 700, 0.7);
    if (view.FramesPerPixel > kMinFramesPerPixel) {
      EXPECT_NEAR(FrameAt(view, 700), under, 1);
    }
  }
  EXPECT_EQ(view.FramesPerPixel, kMinFramesPerPixel);
  view = ZoomedAround(view, 0, 1e9);
  EXPECT_TRUE(ShowsWhole(view));
  EXPECT_EQ(view.FirstFrame, 0);
}

// The whole view has 1000 frames per pixel, and the zoom makes that 100, so 100 columns show 10000
// frames. The left edge can therefore go no further than 90000, where the last column ends exactly
// at frame 100000.
TEST(TimeView, PanningStopsAtBothEnds) {
  TimeView view = ZoomedAround(WholeView(100000, 1000, 100), 50, 0.1);
  EXPECT_DOUBLE_EQ(view.FramesPerPixel, 100);
  view = PannedBy(view, -1e6);
  EXPECT_EQ(view.FirstFrame, 0);
  view = PannedBy(view, 1e6);
  EXPECT_DOUBLE_EQ(view.FirstFrame, 100000 - 100 * 100);
  EXPECT_EQ(FramesOfColumn(view, 99).Last, 100000);
}

TEST(TimeView, AResizedWholeViewStaysWhole) {
  const TimeView resized = Resized(WholeView(48000, 48000, 500), 900);
  EXPECT_TRUE(ShowsWhole(resized));
  EXPECT_EQ(resized.Width, 900);
}

TEST(TimeView, RulerStepsAndLabelsFollowTheZoom) {
  const TimeView whole = WholeView(44100 * 600, 44100, 800);  // ten minutes
  const std::vector<RulerMark> marks = RulerMarks(whole, 60);
  ASSERT_GE(marks.size(), 5u);
  EXPECT_EQ(marks[0].Label, "0:00");
  EXPECT_EQ(marks[1].Label, "1:00");
  EXPECT_EQ(RulerLabel(83456, 1000), "1:23");
  EXPECT_EQ(RulerLabel(83456, 100), "1:23.4");
  EXPECT_EQ(RulerLabel(83456, 20), "1:23.45");
  EXPECT_EQ(RulerLabel(83456, 5), "1:23.456");
  TimeView close = whole;
  close.FramesPerPixel = 4.41;  // a tenth of a millisecond per column
  close = PannedTo(close, 44100 * 83.4);
  // At 0.1 ms per column, 60 pixels are 6 ms, and the next round step is 10 ms, which needs two
  // decimals.
  const std::vector<RulerMark> fine = RulerMarks(close, 60);
  ASSERT_GE(fine.size(), 2u);
  EXPECT_EQ(fine[1].Ms - fine[0].Ms, 10);
  EXPECT_EQ(fine[0].Label, "1:23.40");
  for (const RulerMark& mark : fine) EXPECT_NEAR(mark.X, XOfMs(close, mark.Ms), 1e-9);
}

TEST(TimeView, RulerMarksKeepTheirSpacingOnASourceLongerThanAnyStep) {
  // Four billion frames at one frame a second: over a century across 800 columns.
  const TimeView whole = WholeView(4000000000, 1, 800);
  const std::vector<RulerMark> marks = RulerMarks(whole, 70);
  ASSERT_GE(marks.size(), 2u);
  // At 70 pixels apart, 800 columns have room for 11 gaps and so for at most 12 marks. A step that
  // stopped growing would crowd the ruler with far more.
  EXPECT_LE(marks.size(), 800u / 70 + 1);
  EXPECT_GE(marks[1].X - marks[0].X, 70);
  EXPECT_EQ(marks[1].Ms % 3600000, 0);
}

}  // namespace
}  // namespace k7
