/*
 * Stacks a tool row, the wave view and a scroll bar, and keeps bar and view at the same place. The
 * view leads: each TimeViewChanged runs FollowView, which refits the bar. A move of the bar goes
 * back through PanToBar, which turns bar units into frames with the framesPerStep_ that FollowView
 * stored last.
 */
#include "ui/WaveBand.h"

#include <QBoxLayout>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "ui/WaveView.h"

namespace k7 {
namespace {

constexpr int kToolSpacing = 4;
// Scroll bar values are ints: a long source at a close zoom is scrolled in coarser units.
constexpr double kMaxBarUnits = 1e9;

}  // namespace

WaveBand::WaveBand(QWidget* parent) : QWidget(parent) {
  setObjectName("WaveBand");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);

  auto* row = new QHBoxLayout;
  row->setSpacing(kToolSpacing);
  tools_ = new QHBoxLayout;
  tools_->setSpacing(kToolSpacing);
  status_ = new QHBoxLayout;
  status_->setSpacing(kToolSpacing);
  row->addLayout(tools_);
  row->addStretch(1);
  row->addLayout(status_);
  column->addLayout(row);

  view_ = new WaveView(this);
  column->addWidget(view_, 1);
  bar_ = new QScrollBar(Qt::Horizontal, this);
  bar_->setObjectName("WaveScrollBar");
  column->addWidget(bar_);
  connect(view_, &WaveView::TimeViewChanged, this, &WaveBand::FollowView);
  connect(bar_, &QScrollBar::valueChanged, this, &WaveBand::PanToBar);
  FollowView();
}

void WaveBand::FollowView() {
  const TimeView& view = view_->timeView();
  const double hidden = std::max(0.0, static_cast<double>(view.TotalFrames) - view.Width * view.FramesPerPixel);
  // One unit is one pixel's frames unless that gives too many units: with 5e9 hidden frames at 2
  // per pixel a unit becomes 5 frames and the range ends at 1e9.
  framesPerStep_ = std::max(view.FramesPerPixel, hidden / kMaxBarUnits);
  // Unblocked, setValue would come back through PanToBar and ShowChosenView, which ends the
  // following of the cursor.
  const QSignalBlocker quiet(bar_);
  bar_->setRange(0, static_cast<int>(std::ceil(hidden / framesPerStep_)));
  bar_->setPageStep(std::max(1, static_cast<int>(view.Width * view.FramesPerPixel / framesPerStep_)));
  bar_->setSingleStep(std::max(1, bar_->pageStep() / 10));
  bar_->setValue(static_cast<int>(std::lround(view.FirstFrame / framesPerStep_)));
}

void WaveBand::PanToBar(int value) { view_->ShowChosenView(PannedTo(view_->timeView(), value * framesPerStep_)); }

void WaveBand::AddTool(QWidget* tool) { tools_->addWidget(tool); }

void WaveBand::AddStatusWidget(QWidget* widget) { status_->addWidget(widget); }

}  // namespace k7
