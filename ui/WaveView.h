#pragma once
// The picture of the source in the band: the sound's peaks per pixel column, a time ruler, the
// rows of the segment table as spans and the play cursor. A click seeks, the wheel zooms, a drag
// pans or moves a span's edge, a double-click plays the span's row (a click inside a span waits
// for the double-click time, so a double-click plays only the row). While playing, a zoomed view
// follows the cursor: it turns to the cursor's page whenever the cursor is out of it, from the
// start of each play on, until the user moves the view away from the cursor (a drag, the scroll
// bar, the wheel away from it); once the cursor is back in view, or a play starts, it follows
// again. The wheel zooms around the cursor while the cursor is in view and playing. It reaches the table and the player through
// the handlers' own seams. It only paints and takes input: what it draws of the sound, and how
// ready that is, is the SourcePicture's. Lives on the user-interface thread; the picture's
// workers reach it only through calls posted to it.

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/SourcePicture.h"
#include "analysis/TimeView.h"
#include "segments/SegmentSpans.h"
#include "ui/QtCallPoster.h"

class QPainter;

namespace k7 {

struct EditorState;
class MediaPlayer;
class TableToolkit;

class WaveView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRulerHeight = 14;
  static constexpr int kTickIntervalMs = 33;  // the cursor moves about 30 times a second

  explicit WaveView(QWidget* parent = nullptr);
  ~WaveView() override;

  void Attach(EditorState& state, TableToolkit& toolkit, MediaPlayer& player);
  // Shows a newly opened source: the summary of the one before is cancelled and this one's
  // starts. `layout` is empty for a format without a picture.
  void ShowSource(const std::string& path, std::int64_t dataStart, std::int64_t dataBytes, std::uint32_t sampleRate,
                  const std::optional<PcmLayout>& layout);

  // Lets go of an edge in hand, ending its drag: the rest of the mouse's moves move nothing.
  void DropEdge();

  // Gaps a detection considered and did not cut, start and end in milliseconds: drawn as faint
  // marks until the next detection or source.
  void SetUncutGaps(const std::vector<std::pair<std::int64_t, std::int64_t>>& gapsMs);

  const TimeView& timeView() const { return view_; }
  void SetTimeView(const TimeView& view);
  // The view the user has moved to: it no longer follows a cursor it does not show.
  void ShowChosenView(const TimeView& view);
  const SourcePicture& picture() const { return picture_; }
  const WaveSummary* summary() const { return picture_.Summary(); }
  bool SummaryEnded() const { return picture_.SummaryEnded(); }

 signals:
  void TimeViewChanged();
  // A segment's edge is grabbed, and let go: every move between is one change of the table.
  void EdgeDragStarted();
  void EdgeDragEnded();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  struct EdgeGrab {
    int row;
    SpanEdge edge;
    bool shut;  // start and end meet: the first move decides which edge it is
  };

  void Tick();
  // Turns a zoomed view to the page the cursor is in, while playing and following it.
  void FollowCursor();
  bool ShowsColumn(int column) const { return column >= 0 && column < view_.Width; }
  void SeekTo(std::int64_t ms);
  void RunGuarded(const std::function<void()>& handler);
  std::optional<EdgeGrab> EdgeAt(double x) const;
  // Edges move only while the table itself may be changed (not during a split).
  bool TableEditable() const;
  std::optional<int> SpanRowAt(double x) const;
  int WaveTop() const { return kRulerHeight; }
  void PaintRuler(QPainter& painter);
  void PaintWave(QPainter& painter);
  void PaintSpans(QPainter& painter);
  void PaintUncutGaps(QPainter& painter);
  void PaintCursor(QPainter& painter);

  EditorState* state_ = nullptr;
  TableToolkit* toolkit_ = nullptr;
  MediaPlayer* player_ = nullptr;

  QtCallPoster poster_{*this};
  SourcePicture picture_{poster_};  // after the poster it posts through
  bool hasSource_ = false;
  TimeView view_;
  std::vector<std::pair<std::int64_t, std::int64_t>> uncutGapsMs_;
  std::int64_t readinessSeen_ = -1;

  int cursorColumn_ = -1;
  bool following_ = false;    // the view goes where the cursor goes
  bool wasPlaying_ = false;   // at the last tick: a play that starts is followed
  std::optional<EdgeGrab> grab_;
  std::optional<QPoint> pressAt_;
  TimeView pressView_;
  bool panning_ = false;
  bool afterDoubleClick_ = false;
  QTimer pendingClick_;  // a click inside a span, until the double-click time has passed
  std::int64_t pendingClickMs_ = 0;
  QTimer ticker_;
};

}  // namespace k7
