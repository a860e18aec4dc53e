#pragma once
// Which frames of a source a strip of pixel columns shows, and the way back from a column to a
// millisecond the player can seek to. Frame f lies in column floor((f − FirstFrame) / FramesPerPixel).

#include <cstdint>
#include <string>
#include <vector>

namespace k7 {

// Finest zoom: a frame eight pixels wide.
inline constexpr double kMinFramesPerPixel = 1.0 / 8;

struct TimeView {
  std::int64_t TotalFrames = 0;
  std::uint32_t SampleRate = 1;
  int Width = 1;  // pixel columns
  double FirstFrame = 0;
  double FramesPerPixel = 1;
};

struct FrameRange {
  std::int64_t First = 0;
  std::int64_t Last = 0;  // one past the end
};

// The whole source across `width` columns.
TimeView WholeView(std::int64_t totalFrames, std::uint32_t sampleRate, int width);
// The same place shown across another width (a resized window): whole stays whole.
TimeView Resized(const TimeView& view, int width);

// The frames column x shows: at least one, none past the end.
FrameRange FramesOfColumn(const TimeView& view, int x);
std::int64_t FrameAt(const TimeView& view, double x);
double XOfFrame(const TimeView& view, std::int64_t frame);

// The millisecond whose frame lies in column x, or, when a column is narrower than a
// millisecond, the one whose frame lies nearest to the column.
std::int64_t MsAt(const TimeView& view, double x);
double XOfMs(const TimeView& view, std::int64_t ms);
// The column whose FramesOfColumn holds the frame of `ms` (where the play cursor is drawn).
int ColumnOfMs(const TimeView& view, std::int64_t ms);

// Zooms by `factor` (below 1 zooms in) keeping the frame under column x in place, between the
// whole source and kMinFramesPerPixel.
TimeView ZoomedAround(const TimeView& view, double x, double factor);
// Moves the shown frames by `pixels` columns (positive: later frames), within the source.
TimeView PannedBy(const TimeView& view, double pixels);
TimeView PannedTo(const TimeView& view, double firstFrame);
bool ShowsWhole(const TimeView& view);

// The ruler: a mark every StepMs, labelled "m:ss", with as many decimals as the step needs.
struct RulerMark {
  std::int64_t Ms = 0;
  double X = 0;
  std::string Label;
};
std::vector<RulerMark> RulerMarks(const TimeView& view, int minSpacingPixels);
std::string RulerLabel(std::int64_t ms, std::int64_t stepMs);

}  // namespace k7
