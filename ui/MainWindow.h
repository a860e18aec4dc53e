#pragma once
// MainWindow: the one window. It creates the controls, wires each event to its handler's plain
// logic through the event guard, and holds the editor state and the player.

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <mutex>

#include "core/Control.h"
#include "segments/SegmentList.h"
#include "segments/TableHistory.h"
#include "session/EditorState.h"
#include "session/SourceHeaderRead.h"
#include "session/TableKeeping.h"
#include "session/TableToolkit.h"
#include "session/ToolkitGrid.h"
#include "session/WindowTable.h"
#include "ui/QtCallPoster.h"
#include "media/PlayerHost.h"
#include "ui/LongWork.h"
#include "session/StartUp.h"
#include "ui/QtToolkit.h"

class QEventLoop;
class QFileDialog;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace k7 {

class BusyControls;
class MarkingRow;
class MarksTool;
class Prompter;
class ShareBlocksBox;
class TitleTagsBox;
class JoinMarkersBox;
class SilencePanel;
class SourceName;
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
  // The table's model, whose `rows()` the grid shows, and the window's toolkit with the model's
  // cells, for the code that still reads the table through a toolkit.
  WindowTable& model() { return *model_; }
  TableToolkit& table() { return *table_; }
  const SegmentList& rows() const { return rows_; }
  // The band under the designed controls.
  WaveBand* waveBand() const { return waveBand_; }
  // The split, the join and the list-file save run here, off the user-interface thread.
  LongWork& longWork() { return *longWork_; }
  // Called on the worker before each header read of an open. Tests hold the read with it, as a
  // slow disk would.
  std::function<void()> beforeHeaderRead;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateControls();
  void CreateDialogs();
  void LayOutBand();
  void CreateSilencePanel(Prompter& prompter);
  void CreateMarksTool(Prompter& prompter);
  // The restore button's hint: what it gives back and that undo takes it back.
  static QString RestoreHint();
  void BindEvents();
  void OnClick(Control button, std::function<void()> handler);
  // A mark: the handler, then the marking row brought into sight.
  void OnMark(Control button, const char* step, std::function<void()> handler);
  void Guarded(const std::function<void()>& handler);
  // The handler with its changes to the table, or to the join list the grid shows on the join
  // side, as one undo step named `step`.
  void GuardedStep(const char* step, const std::function<void()>& handler);
  void CreateUndoControls();
  void Undo(bool redo);
  void TakeTypedCell(const QTableWidget* grid, int row, int col);
  void FollowHistory();
  // The table (or join list) kept on disk, and the one kept before offered back.
  void CreateKeeping();
  void ShowOffer();
  void KeepTable();
  void RestoreKept();
  // Reads an opened file's header on a worker while the window goes on; nothing when another
  // open or the window's closing dropped the read.
  std::optional<SourceHeaderRead> ReadHeaderOffThread(const std::string& path, const WaveHeader& start);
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
  ShareBlocksBox* shareBlocks_ = nullptr;
  TitleTagsBox* titleTags_ = nullptr;
  JoinMarkersBox* joinMarkers_ = nullptr;
  MarkingRow* markingRow_ = nullptr;
  std::unique_ptr<QtToolkit> toolkit_;
  SegmentList rows_;
  TableHistory history_;
  std::unique_ptr<ToolkitGrid> grid_;  // the grid of toolkit_, shown model_
  std::unique_ptr<WindowTable> model_;  // over rows_ and history_, shown by grid_
  std::unique_ptr<TableToolkit> table_;  // toolkit_ with model_'s cells
  SourceName* sourceName_ = nullptr;  // the open source's, in the band
  QToolButton* undoButton_ = nullptr;
  QToolButton* redoButton_ = nullptr;
  bool dragging_ = false;  // an edge drag's step is open
  std::unique_ptr<TableKeeping> keeping_;
  QPushButton* restoreButton_ = nullptr;
  QToolButton* dismissButton_ = nullptr;  // declines the restore
  int dismissals_ = 0;      // clicks on it, so a restore learns of one made while it opened
  bool restoring_ = false;  // a crashed window's source is opening for its restore
  QTimer* keepTimer_ = nullptr;
  // The header read of an open runs on a thread of its own (no job of the window's waits behind
  // a held disk's reads), sharing with the window only whether its result is still wanted.
  struct HeaderReadRun {
    std::mutex mutex;  // held while the worker posts, and while the window drops the run
    bool wanted = true;
  };
  void DropHeaderRead();
  QtCallPoster headerPoster_{*this};
  std::shared_ptr<HeaderReadRun> headerRun_;
  QEventLoop* headerWait_ = nullptr;  // the open waiting for its header, while one does
  std::unique_ptr<BusyControls> openingControls_;
  std::unique_ptr<BusyControls> busyControls_;
  std::unique_ptr<LongWork> longWork_;  // after the toolkit it reaches: it goes first
};

}  // namespace k7
