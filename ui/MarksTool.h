#pragma once
// "マーク" in the band, in every mode: opens a list file, label file or CUE sheet into the segment
// table (told apart by their content), fills it with the source's own cue points and regions, or
// saves the table as any of the three, the format chosen in the save dialog. Enabled while a source is open: label files and CUE sheets are times in
// the source, and a CUE sheet names it.

#include <QWidget>
#include <functional>

#include "core/Toolkit.h"
#include "session/TableToolkit.h"
#include "segments/MarksFile.h"

class QAction;
class QFileDialog;
class QToolButton;

namespace k7 {

struct EditorState;
class Prompter;

class MarksTool : public QWidget {
  Q_OBJECT
 public:
  // Runs a handler through the window's event guard.
  using Guard = std::function<void(const std::function<void()>&)>;
  // Runs `work` off the user-interface thread, with a toolkit that may be called there.
  using StartWork = std::function<void(std::function<void(Toolkit& toolkit)> work)>;

  MarksTool(EditorState& state, TableToolkit& toolkit, Prompter& prompter, Guard guard, StartWork startWork,
            QWidget* dialogParent, QWidget* parent = nullptr);

  QToolButton* button() const { return button_; }

 public slots:
  // A source was opened or refused: the tool follows whether one is open.
  void SourceChanged();
  // A save is work, which would end a running detection: it waits while one runs.
  void DetectionRunning(bool running);

 private:
  void Open();
  void FromSourceMarkers();
  void Save();
  QFileDialog* CreateDialog(const char* name, QWidget* parent);

  EditorState& state_;
  TableToolkit& toolkit_;
  Prompter& prompter_;
  Guard guard_;
  StartWork startWork_;
  QWidget* dialogParent_;
  QToolButton* button_ = nullptr;
  QAction* save_ = nullptr;
  QFileDialog* openDialog_ = nullptr;
  QFileDialog* saveDialog_ = nullptr;
};

}  // namespace k7
