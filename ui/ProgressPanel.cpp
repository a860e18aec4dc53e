/*
 * Shows a running LongWork as a bar with a cancel button, visible only between its Started and
 * Finished signals. The panel gets no progress signals: a timer polls the work's byte counts, and
 * the bar shows a busy state until a total is known.
 */
#include "ui/ProgressPanel.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "core/Timing.h"
#include "ui/LongWork.h"
#include "ui/QtText.h"

namespace k7 {
namespace {

constexpr int kRefreshMs = 50;        // well within the tenth of a second the eye forgives
constexpr int kBarSteps = 1000;
constexpr std::int64_t kRateAfterMs = 500;  // a rate from less is mostly noise
constexpr double kMiB = 1024.0 * 1024.0;

QString MiB(std::int64_t bytes) { return QString::number(static_cast<double>(bytes) / kMiB, 'f', 1); }

}  // namespace

QString ProgressText(std::int64_t done, std::int64_t total, std::int64_t elapsedMs) {
  QString text = MiB(done) + " / " + MiB(total) + " MiB";
  // A count of zero would divide by zero, and one beyond the total would give a negative time
  // left.
  if (elapsedMs >= kRateAfterMs && done > 0 && done <= total) {
    // Assumes the average rate so far holds: 100 of 400 MiB after 2000 ms leaves 300 * 2000 / 100
    // = 6000 ms, shown as 6 seconds.
    const double msLeft = static_cast<double>(total - done) * static_cast<double>(elapsedMs) / static_cast<double>(done);
    text += ProgressPanel::tr("  残り %1").arg(Q(MinutesSecondsOfSeconds(static_cast<std::int64_t>(msLeft / 1000.0 + 0.5))));
  }
  return text;
}

ProgressPanel::ProgressPanel(LongWork& work, QWidget* parent)
    : QWidget(parent), work_(work), bar_(new QProgressBar(this)), cancel_(new QPushButton(tr("CANCEL中止"), this)) {
  setObjectName("ProgressPanel");
  bar_->setObjectName("WorkProgressBar");
  bar_->setRange(0, kBarSteps);
  bar_->setMinimumWidth(220);
  cancel_->setObjectName("CancelButton");
  cancel_->setShortcut(QKeySequence(Qt::Key_Escape));
  cancel_->setToolTip("Esc");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(bar_, 1);
  row->addWidget(cancel_);
  refresh_.setInterval(kRefreshMs);
  connect(&refresh_, &QTimer::timeout, this, &ProgressPanel::Refresh);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    work_.Cancel();
    // Stays disabled until OnStarted, so one run is cancelled from here at most once.
    cancel_->setEnabled(false);
  });
  connect(&work_, &LongWork::Started, this, &ProgressPanel::OnStarted);
  connect(&work_, &LongWork::Finished, this, &ProgressPanel::OnFinished);
  hide();
}

void ProgressPanel::OnStarted() {
  // The clock of an earlier run is dropped; Refresh() starts it again once the total is known, so
  // time spent before that does not lower the rate.
  sinceBegin_.invalidate();
  bar_->setRange(0, 0);  // busy until the work knows its total
  bar_->setFormat({});
  cancel_->setEnabled(true);
  show();
  refresh_.start();
}

void ProgressPanel::OnFinished() {
  refresh_.stop();
  hide();
}

void ProgressPanel::Refresh() {
  const std::int64_t total = work_.progress().total();
  if (total < 0) return;
  if (!sinceBegin_.isValid()) {
    sinceBegin_.start();
    bar_->setRange(0, kBarSteps);
  }
  const std::int64_t done = work_.progress().done();
  // Scaled to the bar's 1000 steps: 50 of 200 bytes gives 250. A total of zero shows a full bar
  // instead of dividing by it.
  const std::int64_t steps = total > 0 ? std::min<std::int64_t>(done, total) * kBarSteps / total : kBarSteps;
  bar_->setValue(static_cast<int>(steps));
  bar_->setFormat(ProgressText(done, total, sinceBegin_.elapsed()));
}

}  // namespace k7
