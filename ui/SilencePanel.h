#pragma once
// "無音で区切る" with its parameters: finds the sounds of the open source between its silences on
// a worker thread, shows the progress, and fills the segment table with them, asking first
// when the table already holds rows; beside the threshold it shows the one last used. Lives on the user-interface thread; the worker reaches it
// only through a posted call.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analysis/SilenceScan.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace k7 {

struct EditorState;
class Prompter;
class Toolkit;

class SilencePanel : public QWidget {
  Q_OBJECT
 public:
  // Runs a handler as the window's event guard does.
  using Guard = std::function<void(const std::function<void()>&)>;

  // `dialogParent` owns the question asked before rows are replaced.
  SilencePanel(EditorState& state, Toolkit& toolkit, Prompter& prompter, Guard guard, QWidget* dialogParent,
               QWidget* parent = nullptr);
  ~SilencePanel() override;

  // The button that starts a detection ("SilenceButton").
  QPushButton* startButton() const { return button_; }

  // The source changed (or is about to): a running detection is cancelled and its result
  // dropped, and the button follows whether a source is open.
  void SourceChanged();
  bool running() const { return worker_.joinable() && runningId_ == runId_; }

 signals:
  // A detection ended: the table is filled, or it failed or was cancelled.
  void DetectionEnded();

 private:
  void Start();
  // True when the table holds no rows, or the user lets them be replaced.
  bool MayReplaceRows();
  void Finish(int runId, const SilenceParameters& parameters, const SilenceScanResult& result);
  void ShowProgress();
  void SetRunning(bool running);

  EditorState& state_;
  Toolkit& toolkit_;
  Prompter& prompter_;
  Guard guard_;
  QWidget* dialogParent_;
  QPushButton* button_;
  QLineEdit* threshold_;
  QLabel* thresholdUsed_;  // the threshold of the last detection, automatic or typed
  QLineEdit* tracks_;
  QLineEdit* minSilence_;
  QLineEdit* minSegment_;
  QLineEdit* pad_;
  QProgressBar* progress_;
  QTimer* progressTimer_;
  std::shared_ptr<SilenceScanProgress> shared_;
  std::thread worker_;
  int runId_ = 0;         // the run whose result counts
  int runningId_ = -1;    // the run the worker is doing
  std::vector<std::string> cellsAtStart_;  // the table the user let be replaced
};

}  // namespace k7
