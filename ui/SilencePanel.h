#pragma once
// "無音で区切る" with its parameters: finds the sounds of the open source between its silences on
// a worker thread, shows the progress, and fills the segment table with them, asking first
// when the table already holds rows; beside the threshold it shows the one last used. Lives on
// the user-interface thread; the worker gets the source's name and the parameters, and its
// result reaches the panel only through a posted call. The table is filled here, after. A
// detection dropped (another source, the window closing) is not waited for: it ends on its
// own, holding only its copies, and its result never lands.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include <vector>

#include "analysis/SilenceScan.h"
#include "core/BackgroundJob.h"
#include "ui/QtCallPoster.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace k7 {

struct EditorState;
class Prompter;
class TableToolkit;

class SilencePanel : public QWidget {
  Q_OBJECT
 public:
  // Runs a handler as the window's event guard does.
  using Guard = std::function<void(const std::function<void()>&)>;

  // `dialogParent` owns the question asked before rows are replaced.
  SilencePanel(EditorState& state, TableToolkit& toolkit, Prompter& prompter, Guard guard, QWidget* dialogParent,
               QWidget* parent = nullptr);
  ~SilencePanel() override;

  // The button that starts a detection ("SilenceButton").
  QPushButton* startButton() const { return button_; }

  // The source changed (or is about to): a running detection is cancelled and its result
  // dropped, and the button follows whether a source is open.
  void SourceChanged();
  bool running() const { return job_.Running(); }

 signals:
  // A detection started; DetectionEnded follows.
  void DetectionStarted();
  // A detection ended: the table is filled, or it failed or was cancelled.
  void DetectionEnded();
  // The gaps between sounds a detection considered and did not cut, start and end in
  // milliseconds; none when a detection starts or the source changes.
  void UncutGapsFound(const std::vector<std::pair<std::int64_t, std::int64_t>>& gapsMs);

 private:
  void Start();
  // True when the table holds no rows, or the user lets them be replaced.
  bool MayReplaceRows();
  void Finish(const SilenceParameters& parameters, const SilenceScanResult& result);
  void ShowProgress();
  void SetRunning(bool running);

  EditorState& state_;
  TableToolkit& toolkit_;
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
  std::vector<std::string> cellsAtStart_;  // the table the user let be replaced
  // A landing that raises (the scan's error, rethrown here) is shown by the guard and ends the run.
  void Land(const std::function<void()>& landing);
  QtCallPoster poster_{*this, [this](const std::function<void()>& landing) { Land(landing); }};
  BackgroundJob job_{poster_};  // last: its run is dropped before anything it lands on goes
};

}  // namespace k7
