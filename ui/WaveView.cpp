/*
 * Paints the source's peaks, ruler, spans and play cursor, and turns mouse input into seeks,
 * zooms, pans and edge drags. view_ says which frames are shown; it changes through SetTimeView,
 * which repaints and tells the scroll bar. A left press either grabs an edge or prepares a pan,
 * the moves carry that out, and the release decides whether it was a click. A ticker repaints when
 * the cursor's column or the picture's readiness changes, and turns the page during play. Spans
 * are read from the table at each paint and hit test, so there is no copy to keep in step.
 */
#include "ui/WaveView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "session/EditorState.h"
#include "core/MediaPlayer.h"
#include "core/Timing.h"
#include "core/Toolkit.h"
#include "session/TableToolkit.h"
#include "session/EventGuard.h"
#include "session/Transport.h"
#include "ui/ControlWidget.h"

namespace k7 {
namespace {

constexpr int kEdgeGrabPixels = 4;
constexpr int kDragThresholdPixels = 3;
constexpr int kRulerSpacingPixels = 70;
constexpr double kZoomPerWheelStep = 0.8;
// Qt gives wheel angles in eighths of a degree; a common wheel's notch of 15 degrees is 120.
constexpr double kWheelStep = 120;

const QColor kBackground(252, 252, 250);
const QColor kLaneLine(220, 220, 225);
const QColor kWave(40, 70, 150);
const QColor kRulerText(80, 80, 90);
const QColor kWriteTint(255, 190, 60, 70);
const QColor kWriteEdge(200, 130, 0);
const QColor kIgnoreEdge(130, 130, 140);
const QColor kUncutGap(90, 110, 200, 45);
constexpr int kUncutGapHeight = 5;  // a strip along the foot of the wave
const QColor kMarkingEdge(220, 40, 120);
const QColor kStartLine(30, 150, 60);
const QColor kCursor(220, 0, 0);

}  // namespace

WaveView::WaveView(QWidget* parent) : QWidget(parent) {
  setObjectName("WaveView");
  // Moves without a button held are needed too, to show the resize cursor over an edge.
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  ticker_.setInterval(kTickIntervalMs);
  connect(&ticker_, &QTimer::timeout, this, &WaveView::Tick);
  pendingClick_.setSingleShot(true);
  connect(&pendingClick_, &QTimer::timeout, this, [this] { SeekTo(pendingClickMs_); });
  picture_.onLanded = [this] { update(); };
}

WaveView::~WaveView() = default;

void WaveView::Attach(EditorState& state, TableToolkit& toolkit, MediaPlayer& player) {
  state_ = &state;
  toolkit_ = &toolkit;
  player_ = &player;
  ticker_.start();
}

void WaveView::ShowSource(const std::string& path, std::int64_t dataStart, std::int64_t dataBytes,
                          std::uint32_t sampleRate, const std::optional<PcmLayout>& layout) {
  picture_.Show(path, dataStart, dataBytes, layout);
  hasSource_ = true;
  // An edge in hand was the source before's.
  DropEdge();
  uncutGapsMs_.clear();
  setToolTip({});
  if (layout && layout->Channels > kMaxDrawnLanes) {
    setToolTip(QStringLiteral("Channels 1 and 2 of %1 are shown").arg(layout->Channels));
  }
  readinessSeen_ = -1;
  // Comes after picture_.Show, since the whole view is built from the new source's frame count.
  SetTimeView(WholeView(picture_.FrameCount(), sampleRate, width()));
}

void WaveView::DropEdge() {
  if (!grab_) return;
  // With the press cleared as well, further moves count as hovering instead of panning, and the
  // release returns early, so EdgeDragEnded is not sent twice.
  pressAt_.reset();
  grab_.reset();
  emit EdgeDragEnded();
}

void WaveView::SetTimeView(const TimeView& view) {
  view_ = view;
  update();
  emit TimeViewChanged();
}

void WaveView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  SetTimeView(Resized(view_, width()));
}

void WaveView::RunGuarded(const std::function<void()>& handler) {
  // The k7:: is needed: inside the class the member of the same name hides the free function.
  // Before Attach there is no toolkit and the handler is dropped.
  if (toolkit_ != nullptr) k7::RunGuarded(*toolkit_, handler);
}

void WaveView::Tick() {
  if (!hasSource_) return;
  // The summary fills without landing: it is painted as it grows.
  bool changed = picture_.Readiness() != readinessSeen_;
  readinessSeen_ = picture_.Readiness();
  if (player_ != nullptr && player_->IsOpen()) {
    const int column = ColumnOfMs(view_, player_->Position());
    // Repaints when the cursor reaches another pixel column, not at each tick; zoomed far out, a
    // column can last many ticks.
    changed = changed || column != cursorColumn_;
    cursorColumn_ = column;
    FollowCursor();
  }
  if (changed) update();
}

void WaveView::FollowCursor() {
  const bool playing = player_->Mode() == PlayerMode::Playing;
  const bool started = playing && !wasPlaying_;
  // Stored ahead of the early return, so a start of play counts for one tick only.
  wasPlaying_ = playing;
  // A held mouse button stops page turns, which would otherwise pull the view away under a drag.
  if (!picture_.Drawable() || ShowsWhole(view_) || pressAt_ || !playing) return;
  // Following resumes at a play's start or once the cursor is in view; after that, only a cursor
  // out of view turns the page.
  if (started || ShowsColumn(cursorColumn_)) following_ = true;
  if (!following_ || ShowsColumn(cursorColumn_)) return;
  SetTimeView(PannedTo(view_, static_cast<double>(MsToFrameTruncated(player_->Position(), view_.SampleRate))));
  // The column was worked out for the old view and has to be taken again for the new one.
  cursorColumn_ = ColumnOfMs(view_, player_->Position());
}

void WaveView::ShowChosenView(const TimeView& view) {
  SetTimeView(view);
  following_ = false;
}

void WaveView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBackground);
  if (!hasSource_) return;
  if (!picture_.Drawable()) {
    painter.setPen(kRulerText);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("no picture for this format"));
    return;
  }
  PaintRuler(painter);
  PaintWave(painter);
  PaintSpans(painter);
  PaintUncutGaps(painter);
  PaintCursor(painter);
}

void WaveView::SetUncutGaps(const std::vector<std::pair<std::int64_t, std::int64_t>>& gapsMs) {
  uncutGapsMs_ = gapsMs;
  update();
}

void WaveView::PaintUncutGaps(QPainter& painter) {
  for (const auto& [startMs, endMs] : uncutGapsMs_) {
    const double left = XOfMs(view_, startMs);
    const double right = XOfMs(view_, endMs);
    if (right < 0 || left > width()) continue;
    // At least one pixel wide, so a short gap still shows when zoomed out.
    painter.fillRect(QRectF(QPointF(left, height() - kUncutGapHeight), QPointF(std::max(right, left + 1), height())),
                     kUncutGap);
  }
}

void WaveView::PaintRuler(QPainter& painter) {
  painter.setPen(kRulerText);
  QFont small = font();
  small.setPixelSize(10);
  painter.setFont(small);
  for (const RulerMark& mark : RulerMarks(view_, kRulerSpacingPixels)) {
    const int x = static_cast<int>(std::floor(mark.X));
    painter.drawLine(x, kRulerHeight - 4, x, kRulerHeight - 1);
    painter.drawText(x + 2, kRulerHeight - 4, QString::fromStdString(mark.Label));
  }
  painter.setPen(kLaneLine);
  painter.drawLine(0, kRulerHeight - 1, width(), kRulerHeight - 1);
}

void WaveView::PaintWave(QPainter& painter) {
  const int lanes = picture_.Summary()->Lanes();
  const double laneHeight = static_cast<double>(height() - WaveTop()) / lanes;
  // At zooms finer than the summary the shown frames themselves are read.
  if (view_.FramesPerPixel < static_cast<double>(picture_.Summary()->FineFrames())) {
    picture_.WantFrames({FrameAt(view_, 0), FrameAt(view_, view_.Width) + 1});
  }
  for (int lane = 0; lane < lanes; ++lane) {
    const double middle = WaveTop() + laneHeight * (lane + 0.5);
    // With a height of 214 and two lanes, each lane has (214 - 14) / 2 = 100 pixels: the middles
    // lie at 64 and 164, and half is 49.
    const double half = laneHeight / 2 - 1;
    painter.setPen(kLaneLine);
    painter.drawLine(QPointF(0, middle), QPointF(width(), middle));
    painter.setPen(kWave);
    for (int x = 0; x < view_.Width; ++x) {
      const std::optional<LanePeak> peak = picture_.PeakOver(lane, FramesOfColumn(view_, x));
      // A column without a peak yet keeps just the middle line until a later paint.
      if (!peak) continue;
      // Peaks are scaled from 16-bit range, and y grows downwards: in the lane with middle 64 and
      // half 49, a Max of 16384 gives 64 - 24.5 = 39.5.
      const double top = middle - peak->Max / 32768.0 * half;
      const double bottom = middle - peak->Min / 32768.0 * half;
      painter.drawLine(QPointF(x + 0.5, top), QPointF(x + 0.5, std::max(bottom, top + 1)));
    }
  }
}

void WaveView::PaintSpans(QPainter& painter) {
  if (toolkit_ == nullptr) return;
  const int markRow = state_->MarkRow;
  const QRectF band(0, WaveTop(), width(), height() - WaveTop());
  for (const SegmentSpan& span : ReadSegmentSpans(*toolkit_)) {
    const double left = XOfMs(view_, span.StartMs);
    const bool marking = span.Row == markRow;
    // A span without an end has no area yet and is drawn as a line at its start.
    if (!span.EndMs) {
      painter.setPen(QPen(marking ? kMarkingEdge : kStartLine, marking ? 2 : 1));
      painter.drawLine(QPointF(left, band.top()), QPointF(left, band.bottom()));
      continue;
    }
    const double right = XOfMs(view_, *span.EndMs);
    if (right < 0 || left > width()) continue;
    const QRectF area(QPointF(left, band.top()), QPointF(std::max(right, left + 1), band.bottom()));
    if (span.Write && !span.Ignore) painter.fillRect(area, kWriteTint);
    QPen edge(span.Ignore ? kIgnoreEdge : kWriteEdge, 1, span.Ignore ? Qt::DashLine : Qt::SolidLine);
    // The row being marked overrides the edge chosen above, even that of an ignored row.
    if (marking) edge = QPen(kMarkingEdge, 2);
    painter.setPen(edge);
    // An outline one pixel wide reaches past the rectangle's right and bottom, hence the inset.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    const QString title = QString::fromStdString(span.Title);
    if (painter.fontMetrics().horizontalAdvance(title) + 4 < area.width()) {
      painter.setPen(marking ? kMarkingEdge : kRulerText);
      painter.drawText(area.adjusted(3, 1, -2, -1), Qt::AlignLeft | Qt::AlignTop, title);
    }
  }
}

void WaveView::PaintCursor(QPainter& painter) {
  if (player_ == nullptr || !player_->IsOpen()) return;
  // Taken afresh, because a paint can come between ticks or after the view has moved.
  cursorColumn_ = ColumnOfMs(view_, player_->Position());
  painter.setPen(kCursor);
  painter.drawLine(QPointF(cursorColumn_ + 0.5, 0), QPointF(cursorColumn_ + 0.5, height()));
}

bool WaveView::TableEditable() const {
  const auto* grid = FindControl(*window(), Control::SegmentTable);
  return grid != nullptr && grid->isEnabled();
}

std::optional<WaveView::EdgeGrab> WaveView::EdgeAt(double x) const {
  if (toolkit_ == nullptr || !TableEditable()) return std::nullopt;
  std::optional<EdgeGrab> nearest;
  double distance = kEdgeGrabPixels + 1;
  for (const SegmentSpan& span : ReadSegmentSpans(*toolkit_)) {
    const std::pair<SpanEdge, std::optional<std::int64_t>> edges[] = {{SpanEdge::Start, span.StartMs},
                                                                      {SpanEdge::End, span.EndMs}};
    for (const auto& [edge, ms] : edges) {
      if (!ms) continue;
      const double away = std::abs(XOfMs(view_, *ms) - x);
      // The nearest edge within 4 pixels wins: for x = 100, edges at 97 and 102 are 3 and 2 away,
      // so the second is taken. On a tie the one read first stays, with Start before End.
      if (away <= kEdgeGrabPixels && away < distance) {
        distance = away;
        nearest = EdgeGrab{span.Row, edge, span.EndMs == span.StartMs};
      }
    }
  }
  return nearest;
}

// The innermost span under x: of those holding it, the one starting last.
std::optional<int> WaveView::SpanRowAt(double x) const {
  if (toolkit_ == nullptr) return std::nullopt;
  std::optional<int> row;
  double start = -std::numeric_limits<double>::infinity();
  for (const SegmentSpan& span : ReadSegmentSpans(*toolkit_)) {
    if (!span.EndMs) continue;
    const double left = XOfMs(view_, span.StartMs);
    // The right side is exclusive, so where two spans touch, the shared point belongs to the later
    // one. The >= lets the last row read win among equal starts.
    if (left <= x && x < XOfMs(view_, *span.EndMs) && left >= start) {
      start = left;
      row = span.Row;
    }
  }
  return row;
}

void WaveView::mousePressEvent(QMouseEvent* event) {
  if (!hasSource_ || !picture_.Drawable() || event->button() != Qt::LeftButton) return;
  pressAt_ = event->position().toPoint();
  // Pans are measured from this view, not from the one the last move left.
  pressView_ = view_;
  panning_ = false;
  grab_ = EdgeAt(event->position().x());
  if (grab_) emit EdgeDragStarted();
}

void WaveView::mouseMoveEvent(QMouseEvent* event) {
  const double x = event->position().x();
  if (!pressAt_) {
    setCursor(EdgeAt(x) ? Qt::SizeHorCursor : Qt::ArrowCursor);
    return;
  }
  if (grab_) {
    if (grab_->shut) {
      // No direction yet: the grab stays undecided until the mouse leaves the pressed column.
      if (static_cast<int>(x) == pressAt_->x()) return;
      // Pulled right it opens by its end, pulled left by its start.
      grab_->edge = static_cast<int>(x) > pressAt_->x() ? SpanEdge::End : SpanEdge::Start;
      grab_->shut = false;
    }
    // The source's length in milliseconds bounds the edge: 441000 frames at 44100 per second give
    // 10000.
    const double endMs = static_cast<double>(view_.TotalFrames) * 1000.0 / view_.SampleRate;
    const std::int64_t ms = std::clamp<std::int64_t>(MsAt(view_, x), 0, static_cast<std::int64_t>(endMs));
    RunGuarded([&] { MoveSegmentEdge(*toolkit_, grab_->row, grab_->edge, ms); });
    update();
    return;
  }
  const int dx = static_cast<int>(x) - pressAt_->x();
  // The threshold counts until the pan begins; after that the mouse may come back near the press
  // and the view still follows it.
  if (!panning_ && std::abs(dx) < kDragThresholdPixels) return;
  panning_ = true;
  setCursor(Qt::ClosedHandCursor);
  // Dragging right gives a negative shift, so the picture moves with the hand.
  ShowChosenView(PannedBy(pressView_, -dx));
}

void WaveView::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressAt_) return;
  // Worked out before the resets below clear what it depends on.
  const bool click = !grab_ && !panning_ && !afterDoubleClick_;
  const bool dragged = grab_.has_value();
  pressAt_.reset();
  grab_.reset();
  if (dragged) emit EdgeDragEnded();
  panning_ = false;
  afterDoubleClick_ = false;
  setCursor(Qt::ArrowCursor);
  if (click && state_ != nullptr && state_->SourceLoaded) {
    const std::int64_t ms = MsAt(view_, event->position().x());
    // Outside spans a double-click plays nothing, so the seek need not wait for one.
    if (!SpanRowAt(event->position().x())) {
      SeekTo(ms);
      return;
    }
    pendingClickMs_ = ms;
    pendingClick_.start(QApplication::doubleClickInterval());
  }
}

void WaveView::SeekTo(std::int64_t ms) {
  // A delayed click arrives here from the timer, so the source is checked again rather than
  // trusting the check at release.
  if (state_ == nullptr || !state_->SourceLoaded) return;
  RunGuarded([&] { k7::SeekTo(*state_, *toolkit_, *player_, ms); });
  update();
}

void WaveView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!hasSource_ || !picture_.Drawable() || state_ == nullptr) return;
  // Qt sends a double-click in place of the second press. Setting pressAt_ lets the release after
  // it pass its first test and clear afterDoubleClick_, which in turn keeps that release from
  // counting as a click.
  pressAt_ = event->position().toPoint();
  afterDoubleClick_ = true;
  // Drops the seek that the first click left waiting.
  pendingClick_.stop();
  const std::optional<int> row = SpanRowAt(event->position().x());
  if (row) RunGuarded([&] { PlaySegmentRow(*state_, *toolkit_, toolkit_->model(), *player_, *row); });
}

void WaveView::wheelEvent(QWheelEvent* event) {
  if (!hasSource_ || !picture_.Drawable()) return;
  const double steps = event->angleDelta().y() / kWheelStep;
  if (steps == 0) return;
  // One notch forward gives 0.8, one back 1.25, two forward 0.64; finer wheels give fractions of a
  // step.
  const double factor = std::pow(kZoomPerWheelStep, steps);
  // A followed cursor stays where it is; elsewhere the frame under the mouse does.
  const bool playing = player_ != nullptr && player_->Mode() == PlayerMode::Playing;
  // -1 is no shown column, so without a play the zoom goes around the mouse.
  const int cursor = playing ? ColumnOfMs(view_, player_->Position()) : -1;
  if (following_ && ShowsColumn(cursor)) {
    // SetTimeView leaves following_ as it is, while ShowChosenView below ends it.
    SetTimeView(ZoomedAround(view_, XOfMs(view_, player_->Position()), factor));
  } else {
    ShowChosenView(ZoomedAround(view_, event->position().x(), factor));
  }
  event->accept();
}

}  // namespace k7
