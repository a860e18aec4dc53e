#pragma once
// MainWindow: the one window. It creates the controls, wires each event to its handler's plain
// logic through the event guard, and holds the editor state and the player.

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/Control.h"
#include "session/EditorState.h"
#include "media/PlayerHost.h"
#include "ui/LongWork.h"
#include "session/StartUp.h"
#include "ui/QtToolkit.h"

class QFileDialog;

namespace k7 {

class BusyControls;
class MarkingRow;
class MarksTool;
class Prompter;
class SilencePanel;
class WaveBand;

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  // Runs the start-up steps, the disclaimer included (through `prompter`), before it returns.
  explicit MainWindow(Prompter& prompter, ModeRequest mode = ModeRequest::ByWorkingDirectory,
                  QWidget* parent = nullptr);
  ~MainWindow() override;

  EditorState& state() { return state_; }
  MediaPlayer& player() { return playerHost_.player(); }
  QtToolkit& toolkit();
  // The band under the designed controls.
  WaveBand* waveBand() const { return waveBand_; }
  // The split, the join and the list-file save run here, off the user-interface thread.
  LongWork& longWork() { return *longWork_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateControls();
  void CreateDialogs();
  void LayOutBand();
  void CreateSilencePanel(Prompter& prompter);
  void CreateMarksTool(Prompter& prompter);
  void BindEvents();
  void OnClick(Control button, std::function<void()> handler);
  // A mark: the handler, then the marking row brought into sight.
  void OnMark(Control button, std::function<void()> handler);
  void Guarded(const std::function<void()>& handler);
  void CreateLongWork();
  void StartWork(std::function<void(EditorState& state, Toolkit& toolkit, WorkProgress* progress)> work);

  EditorState state_;
  PlayerHost playerHost_;
  QTimer* statusTimer_ = nullptr;  // refreshes the status line every second
  QFileDialog* openDialog_ = nullptr;
  QFileDialog* saveDialog_ = nullptr;
  WaveBand* waveBand_ = nullptr;
  SilencePanel* silencePanel_ = nullptr;
  MarksTool* marksTool_ = nullptr;
  MarkingRow* markingRow_ = nullptr;
  std::unique_ptr<QtToolkit> toolkit_;
  std::unique_ptr<BusyControls> busyControls_;
  std::unique_ptr<LongWork> longWork_;  // after the toolkit it reaches: it goes first
};

}  // namespace k7
