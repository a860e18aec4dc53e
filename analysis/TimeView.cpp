/*
 * Maps between pixel columns, frames and milliseconds for a view that is passed and returned by
 * value. Zooming, panning and resizing compute a wished view and pass it through Clamped, which
 * keeps the scale and the first frame within the source, except that a whole view is simply built
 * anew. FramesOfColumn defines what a column holds, and the millisecond conversions are built to
 * agree with it.
 */
#include "analysis/TimeView.h"

#include <algorithm>
#include <cmath>

#include "core/Timing.h"

namespace k7 {
namespace {

double WholeFramesPerPixel(const TimeView& view) {
  // A very short source stops at the finest zoom rather than filling the strip: 50 frames in 800
  // columns would need 1/16 frame per pixel, get 1/8 and cover 400 columns.
  return std::max(kMinFramesPerPixel, static_cast<double>(view.TotalFrames) / std::max(1, view.Width));
}

TimeView Clamped(TimeView view) {
  // The scale is settled first because the furthest first frame depends on it: 10000 frames in 100
  // columns at 10 frames per pixel allow 9000 at most.
  view.FramesPerPixel = std::clamp(view.FramesPerPixel, kMinFramesPerPixel, WholeFramesPerPixel(view));
  const double lastFirst = std::max(0.0, static_cast<double>(view.TotalFrames) - view.Width * view.FramesPerPixel);
  view.FirstFrame = std::clamp(view.FirstFrame, 0.0, lastFirst);
  return view;
}

}  // namespace

TimeView WholeView(std::int64_t totalFrames, std::uint32_t sampleRate, int width) {
  TimeView view{std::max<std::int64_t>(0, totalFrames), std::max(1u, sampleRate), std::max(1, width), 0, 1};
  view.FramesPerPixel = WholeFramesPerPixel(view);
  return view;
}

TimeView Resized(const TimeView& view, int width) {
  if (ShowsWhole(view)) return WholeView(view.TotalFrames, view.SampleRate, width);
  TimeView resized = view;
  resized.Width = std::max(1, width);
  return Clamped(resized);
}

FrameRange FramesOfColumn(const TimeView& view, int x) {
  const std::int64_t first = FrameAt(view, x);
  // At 1/8 frame per pixel, columns 0 to 7 all floor to frame 0, and the maximum makes each show
  // frame 0 to 1 instead of nothing. Past the end, both bounds become TotalFrames and the range is
  // empty.
  const std::int64_t last = std::max(first + 1, FrameAt(view, x + 1));
  return {std::min(first, view.TotalFrames), std::min(last, view.TotalFrames)};
}

std::int64_t FrameAt(const TimeView& view, double x) {
  // Floor, not a bare cast, which would round positions left of frame 0 towards it.
  return static_cast<std::int64_t>(std::floor(view.FirstFrame + x * view.FramesPerPixel));
}

double XOfFrame(const TimeView& view, std::int64_t frame) {
  return (static_cast<double>(frame) - view.FirstFrame) / view.FramesPerPixel;
}

std::int64_t MsAt(const TimeView& view, double x) {
  const FrameRange column = FramesOfColumn(view, static_cast<int>(std::floor(x)));
  const std::int64_t ms = FrameToFirstMsFrom(column.First, view.SampleRate);
  if (MsToFrameTruncated(ms, view.SampleRate) < column.Last || ms == 0) return ms;
  // No millisecond starts in this column, so the nearer neighbour wins, the later one on a tie. At
  // 8000 Hz, a column holding only frame 10 lies between 1 ms (frame 8) and 2 ms (frame 16): the
  // distances are 2 and 6, so the answer is 1.
  const std::int64_t after = MsToFrameTruncated(ms, view.SampleRate) - column.First;
  const std::int64_t before = column.First - MsToFrameTruncated(ms - 1, view.SampleRate);
  return before < after ? ms - 1 : ms;
}

double XOfMs(const TimeView& view, std::int64_t ms) { return XOfFrame(view, MsToFrameTruncated(ms, view.SampleRate)); }

int ColumnOfMs(const TimeView& view, std::int64_t ms) {
  // The last column starting at or before the frame.
  const double frame = static_cast<double>(MsToFrameTruncated(ms, view.SampleRate));
  // Dividing and flooring would disagree with FramesOfColumn. At 2.5 frames per pixel from frame
  // 0, frame 2 belongs to column 1, which holds frames 2 to 4: 3 / 2.5 rounds up to 2, less 1
  // gives 1, where 2 / 2.5 floored gives 0.
  const double column = std::ceil((frame + 1 - view.FirstFrame) / view.FramesPerPixel) - 1;
  // Far outside a fine view the column is past what an int holds; any off-view column will do.
  return static_cast<int>(std::clamp(column, -2.0, view.Width + 1.0));
}

TimeView ZoomedAround(const TimeView& view, double x, double factor) {
  const double anchor = view.FirstFrame + x * view.FramesPerPixel;
  TimeView zoomed = view;
  // The scale is limited before the first frame is derived from it, otherwise zooming at a limit
  // would slide the view. From frame 1000 at 10 frames per pixel, a factor of 0.5 at x = 50 keeps
  // frame 1500 in place with a first frame of 1250.
  zoomed.FramesPerPixel = std::clamp(view.FramesPerPixel * factor, kMinFramesPerPixel, WholeFramesPerPixel(view));
  zoomed.FirstFrame = anchor - x * zoomed.FramesPerPixel;
  return Clamped(zoomed);
}

TimeView PannedBy(const TimeView& view, double pixels) {
  return PannedTo(view, view.FirstFrame + pixels * view.FramesPerPixel);
}

TimeView PannedTo(const TimeView& view, double firstFrame) {
  TimeView panned = view;
  panned.FirstFrame = firstFrame;
  return Clamped(panned);
}

bool ShowsWhole(const TimeView& view) {
  // The exact comparison holds because WholeView and Clamped take the scale from this same
  // function.
  return view.FirstFrame <= 0 && view.FramesPerPixel >= WholeFramesPerPixel(view);
}

std::vector<RulerMark> RulerMarks(const TimeView& view, int minSpacingPixels) {
  static constexpr std::int64_t kSteps[] = {1,    2,    5,     10,    20,    50,     100,    200,    500,    1000,
                                            2000, 5000, 10000, 15000, 30000, 60000,  120000, 300000, 600000, 900000,
                                            1800000, 3600000, 7200000};
  const double msPerPixel = view.FramesPerPixel * 1000.0 / view.SampleRate;
  // Past the longest step (a very long source at a very low rate), whole multiples of it.
  const std::int64_t longest = kSteps[std::size(kSteps) - 1];
  std::int64_t step = longest * std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(minSpacingPixels * msPerPixel / longest)));
  // The steps must stay in ascending order, as the first one wide enough wins. At 10 ms per pixel
  // and 80 pixels of spacing, 500 ms gives 50 pixels and 1000 ms gives 100, so 1000 is taken.
  for (const std::int64_t candidate : kSteps) {
    if (static_cast<double>(candidate) / msPerPixel >= minSpacingPixels) {
      step = candidate;
      break;
    }
  }
  std::vector<RulerMark> marks;
  const std::int64_t firstMs = FrameToFirstMsFrom(FrameAt(view, 0), view.SampleRate);
  const double endMs = static_cast<double>(view.TotalFrames) * 1000.0 / view.SampleRate;
  // Starts at the first multiple of the step, so marks stay on round times while panning: 1234 ms
  // with a step of 500 starts at 1500.
  for (std::int64_t ms = (firstMs + step - 1) / step * step; ms <= endMs; ms += step) {
    const double x = XOfMs(view, ms);
    if (x >= view.Width) break;
    marks.push_back({ms, x, RulerLabel(ms, step)});
  }
  return marks;
}

std::string RulerLabel(std::int64_t ms, std::int64_t stepMs) {
  // As many decimals as the step has digits below the second.
  const int decimals = stepMs % 1000 == 0 ? 0 : stepMs % 100 == 0 ? 1 : stepMs % 10 == 0 ? 2 : 3;
  return MinutesSecondsText(ms, decimals);
}

}  // namespace k7
