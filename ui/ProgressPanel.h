#pragma once
// The progress of long work and its cancel button (Esc as well), shown while the work runs.
// Self-contained: give it the LongWork and put it where it should show.

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>

class QProgressBar;
class QPushButton;

namespace k7 {

class LongWork;

// "12.5 / 512.0 MiB" and, once a rate is known, the time left ("  残り 1:05").
QString ProgressText(std::int64_t done, std::int64_t total, std::int64_t elapsedMs);

class ProgressPanel : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressPanel(LongWork& work, QWidget* parent = nullptr);

 private:
  void OnStarted();
  void OnFinished();
  void Refresh();

  LongWork& work_;
  QProgressBar* bar_;
  QPushButton* cancel_;
  QTimer refresh_;
  QElapsedTimer sinceBegin_;  // started when the work first knows its total
};

}  // namespace k7
