#pragma once
// Files dropped on the window. A wave file opens as the source, as "分割したいファイルを読み込む"
// does with that file chosen; wave files dropped on the join area (from the table's lower edge
// to the log's) join the list one by one, as "合体するものを選ぶ" does; a label file, CUE sheet or
// list file (".txt", ".cue", ".lab") loads into the table while a source is open. A drop the
// window could not do with its buttons as they stand (a disabled one) is not taken.

#include <QObject>
#include <QPoint>
#include <QStringList>

#include "core/Control.h"

class QMimeData;
class QWidget;

namespace k7 {

struct EditorState;
class QtToolkit;
class TableToolkit;
class WindowTable;

class FileDrops : public QObject {
  Q_OBJECT
 public:
  // Watches `window` and every control it holds now; the window takes drops from then on. The
  // table changes in `model` (the join list through `table`, its cells), a load as one step of
  // its history.
  FileDrops(QWidget& window, EditorState& state, QtToolkit& toolkit, TableToolkit& table, WindowTable& model);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Action { None, OpenSource, AddToJoin, LoadMarks };

  Action ActionFor(const QStringList& paths, QPoint windowPoint) const;
  bool InJoinArea(QPoint windowPoint) const;
  bool IsEnabled(Control control) const;
  void Run(Action action, const QStringList& paths);

  QWidget& window_;
  EditorState& state_;
  QtToolkit& toolkit_;
  TableToolkit& table_;
  WindowTable& model_;
};

}  // namespace k7
