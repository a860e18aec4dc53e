#include "ui/WaveView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <thread>
#include <utility>

#include "session/EditorState.h"
#include "core/MediaPlayer.h"
#include "core/Timing.h"
#include "core/Toolkit.h"
#include "session/EventGuard.h"
#include "session/Transport.h"
#include "ui/ControlWidget.h"

namespace k7 {
namespace {

constexpr int kEdgeGrabPixels = 4;
constexpr int kDragThresholdPixels = 3;
constexpr int kRulerSpacingPixels = 70;
constexpr double kZoomPerWheelStep = 0.8;
constexpr double kWheelStep = 120;

const QColor kBackground(252, 252, 250);
const QColor kLaneLine(220, 220, 225);
const QColor kWave(40, 70, 150);
const QColor kRulerText(80, 80, 90);
const QColor kWriteTint(255, 190, 60, 70);
const QColor kWriteEdge(200, 130, 0);
const QColor kIgnoreEdge(130, 130, 140);
const QColor kMarkingEdge(220, 40, 120);
const QColor kStartLine(30, 150, 60);
const QColor kCursor(220, 0, 0);

}  // namespace

// Reads the frames of a zoom finer than the summary on a thread of its own.
class WaveView::FrameLoad {
 public:
  FrameLoad(const SourceSamples& source, FrameRange frames)
      : range(frames), thread_([this, source] {
          peaks = ReadFramePeaks(source, range.First, range.Last - range.First);
          done.store(true, std::memory_order_release);
        }) {}
  ~FrameLoad() { thread_.join(); }

  const FrameRange range;
  std::vector<LanePeak> peaks;
  std::atomic<bool> done{false};

 private:
  std::thread thread_;
};

WaveView::WaveView(QWidget* parent) : QWidget(parent) {
  setObjectName("WaveView");
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  ticker_.setInterval(kTickIntervalMs);
  connect(&ticker_, &QTimer::timeout, this, &WaveView::Tick);
  pendingClick_.setSingleShot(true);
  connect(&pendingClick_, &QTimer::timeout, this, [this] { SeekTo(pendingClickMs_); });
}

WaveView::~WaveView() = default;

void WaveView::Attach(EditorState& state, Toolkit& toolkit, MediaPlayer& player) {
  state_ = &state;
  toolkit_ = &toolkit;
  player_ = &player;
  ticker_.start();
}

void WaveView::ShowSource(const std::string& path, std::int64_t dataStart, std::int64_t dataBytes,
                          std::uint32_t sampleRate, const std::optional<PcmLayout>& layout) {
  job_.reset();
  frameLoad_.reset();
  framePeaks_.reset();
  wantedFrames_.reset();
  summary_.reset();
  hasSource_ = true;
  drawable_ = layout.has_value();
  setToolTip({});
  if (drawable_) {
    // What the file holds counts, when it ends before its header says.
    std::error_code error;
    const auto fileBytes = static_cast<std::int64_t>(std::filesystem::file_size(path, error));
    const std::int64_t present = error ? dataBytes : std::min(dataBytes, std::max<std::int64_t>(0, fileBytes - dataStart));
    source_ = {path, dataStart, present / layout->BlockAlign, *layout};
    summary_ = std::make_shared<WaveSummary>(*layout, source_.FrameCount);
    job_ = std::make_unique<SummaryJob>(source_, summary_);
    if (layout->Channels > kMaxDrawnLanes) {
      setToolTip(QStringLiteral("Channels 1 and 2 of %1 are shown").arg(layout->Channels));
    }
  } else {
    source_ = {path, dataStart, 0, {}};
  }
  framesSeen_ = -1;
  SetTimeView(WholeView(source_.FrameCount, sampleRate, width()));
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
  if (toolkit_ != nullptr) k7::RunGuarded(*toolkit_, handler);
}

void WaveView::Tick() {
  if (!hasSource_) return;
  bool changed = false;
  if (summary_ != nullptr) {
    const std::int64_t ready = summary_->FramesReady() + (summary_->Finished() ? 1 : 0);
    changed = ready != framesSeen_;
    framesSeen_ = ready;
  }
  if (frameLoad_ != nullptr && frameLoad_->done.load(std::memory_order_acquire)) {
    framePeaks_ = FramePeaks{frameLoad_->range, std::move(frameLoad_->peaks)};
    frameLoad_.reset();
    changed = true;
  }
  if (frameLoad_ == nullptr && wantedFrames_ && drawable_) {
    frameLoad_ = std::make_unique<FrameLoad>(source_, *wantedFrames_);
    wantedFrames_.reset();
  }
  if (player_ != nullptr && player_->IsOpen()) {
    const int column = ColumnOfMs(view_, player_->Position());
    changed = changed || column != cursorColumn_;
    cursorColumn_ = column;
    FollowCursor(std::exchange(tickedColumn_, column));
  }
  if (changed) update();
}

void WaveView::FollowCursor(int previousColumn) {
  const auto shown = [this](int column) { return column >= 0 && column < view_.Width; };
  if (!drawable_ || ShowsWhole(view_) || pressAt_ || player_->Mode() != PlayerMode::Playing) return;
  if (!shown(previousColumn) || shown(tickedColumn_)) return;
  SetTimeView(PannedTo(view_, static_cast<double>(MsToFrameTruncated(player_->Position(), view_.SampleRate))));
  cursorColumn_ = ColumnOfMs(view_, player_->Position());
  tickedColumn_ = cursorColumn_;
}

std::optional<LanePeak> WaveView::ColumnPeak(int lane, int x) {
  const FrameRange column = FramesOfColumn(view_, x);
  if (column.First >= column.Last) return std::nullopt;
  if (framePeaks_ && framePeaks_->range.First <= column.First) {
    const auto lanes = static_cast<std::int64_t>(summary_->Lanes());
    const std::int64_t last = std::min(column.Last, framePeaks_->range.First +
                                                        static_cast<std::int64_t>(framePeaks_->peaks.size()) / lanes);
    if (column.Last <= framePeaks_->range.Last && column.First < last) {
      LanePeak peak{std::numeric_limits<std::int16_t>::max(), std::numeric_limits<std::int16_t>::min()};
      for (std::int64_t f = column.First; f < last; ++f) {
        Merge(peak, framePeaks_->peaks[static_cast<std::size_t>((f - framePeaks_->range.First) * lanes + lane)]);
      }
      return peak;
    }
  }
  return summary_->PeakOver(lane, column.First, column.Last);
}

// At zooms finer than the summary the shown frames (and as many on either side) are read.
void WaveView::WantFramePeaks() {
  const std::int64_t first = FrameAt(view_, 0);
  const std::int64_t last = FrameAt(view_, view_.Width) + 1;
  if (framePeaks_ && framePeaks_->range.First <= first && last <= framePeaks_->range.Last) return;
  if (frameLoad_ && frameLoad_->range.First <= first && last <= frameLoad_->range.Last) return;
  const std::int64_t margin = last - first;
  wantedFrames_ = FrameRange{std::max<std::int64_t>(0, first - margin), std::min(source_.FrameCount, last + margin)};
}

void WaveView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBackground);
  if (!hasSource_) return;
  if (!drawable_) {
    painter.setPen(kRulerText);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("no picture for this format"));
    return;
  }
  PaintRuler(painter);
  PaintWave(painter);
  PaintSpans(painter);
  PaintCursor(painter);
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
  const int lanes = summary_->Lanes();
  const double laneHeight = static_cast<double>(height() - WaveTop()) / lanes;
  if (view_.FramesPerPixel < static_cast<double>(summary_->FineFrames())) WantFramePeaks();
  for (int lane = 0; lane < lanes; ++lane) {
    const double middle = WaveTop() + laneHeight * (lane + 0.5);
    const double half = laneHeight / 2 - 1;
    painter.setPen(kLaneLine);
    painter.drawLine(QPointF(0, middle), QPointF(width(), middle));
    painter.setPen(kWave);
    for (int x = 0; x < view_.Width; ++x) {
      const std::optional<LanePeak> peak = ColumnPeak(lane, x);
      if (!peak) continue;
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
    if (marking) edge = QPen(kMarkingEdge, 2);
    painter.setPen(edge);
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
    if (left <= x && x < XOfMs(view_, *span.EndMs) && left >= start) {
      start = left;
      row = span.Row;
    }
  }
  return row;
}

void WaveView::mousePressEvent(QMouseEvent* event) {
  if (!hasSource_ || !drawable_ || event->button() != Qt::LeftButton) return;
  pressAt_ = event->position().toPoint();
  pressView_ = view_;
  panning_ = false;
  grab_ = EdgeAt(event->position().x());
}

void WaveView::mouseMoveEvent(QMouseEvent* event) {
  const double x = event->position().x();
  if (!pressAt_) {
    setCursor(EdgeAt(x) ? Qt::SizeHorCursor : Qt::ArrowCursor);
    return;
  }
  if (grab_) {
    if (grab_->shut) {
      if (static_cast<int>(x) == pressAt_->x()) return;
      // Pulled right it opens by its end, pulled left by its start.
      grab_->edge = static_cast<int>(x) > pressAt_->x() ? SpanEdge::End : SpanEdge::Start;
      grab_->shut = false;
    }
    const double endMs = static_cast<double>(view_.TotalFrames) * 1000.0 / view_.SampleRate;
    const std::int64_t ms = std::clamp<std::int64_t>(MsAt(view_, x), 0, static_cast<std::int64_t>(endMs));
    RunGuarded([&] { MoveSegmentEdge(*toolkit_, grab_->row, grab_->edge, ms); });
    update();
    return;
  }
  const int dx = static_cast<int>(x) - pressAt_->x();
  if (!panning_ && std::abs(dx) < kDragThresholdPixels) return;
  panning_ = true;
  setCursor(Qt::ClosedHandCursor);
  SetTimeView(PannedBy(pressView_, -dx));
}

void WaveView::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressAt_) return;
  const bool click = !grab_ && !panning_ && !afterDoubleClick_;
  pressAt_.reset();
  grab_.reset();
  panning_ = false;
  afterDoubleClick_ = false;
  setCursor(Qt::ArrowCursor);
  if (click && state_ != nullptr && state_->SourceLoaded) {
    const std::int64_t ms = MsAt(view_, event->position().x());
    if (!SpanRowAt(event->position().x())) {
      SeekTo(ms);
      return;
    }
    pendingClickMs_ = ms;
    pendingClick_.start(QApplication::doubleClickInterval());
  }
}

void WaveView::SeekTo(std::int64_t ms) {
  if (state_ == nullptr || !state_->SourceLoaded) return;
  RunGuarded([&] { k7::SeekTo(*state_, *toolkit_, *player_, ms); });
  update();
}

void WaveView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!hasSource_ || !drawable_ || state_ == nullptr) return;
  pressAt_ = event->position().toPoint();
  afterDoubleClick_ = true;
  pendingClick_.stop();
  const std::optional<int> row = SpanRowAt(event->position().x());
  if (row) RunGuarded([&] { PlaySegmentRow(*state_, *toolkit_, *player_, *row); });
}

void WaveView::wheelEvent(QWheelEvent* event) {
  if (!hasSource_ || !drawable_) return;
  const double steps = event->angleDelta().y() / kWheelStep;
  if (steps == 0) return;
  SetTimeView(ZoomedAround(view_, event->position().x(), std::pow(kZoomPerWheelStep, steps)));
  event->accept();
}

}  // namespace k7
