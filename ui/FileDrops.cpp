#include "ui/FileDrops.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QWidget>
#include <algorithm>

#include "session/EditorState.h"
#include "session/EventGuard.h"
#include "session/Joining.h"
#include "session/TableFills.h"
#include "session/TableSteps.h"
#include "session/TableToolkit.h"
#include "session/WindowTable.h"
#include "ui/ControlWidget.h"
#include "ui/QtToolkit.h"

namespace k7 {
namespace {

bool HasSuffix(const QString& path, const QStringList& suffixes) {
  const QFileInfo file(path);
  return file.isFile() && suffixes.contains(file.suffix(), Qt::CaseInsensitive);
}

bool IsWave(const QString& path) { return HasSuffix(path, {QStringLiteral("wav")}); }

bool IsMarksFile(const QString& path) {
  return HasSuffix(path, {QStringLiteral("txt"), QStringLiteral("cue"), QStringLiteral("lab")});
}

// The local files a drag carries; empty when it carries anything else as well.
QStringList LocalFiles(const QMimeData* data) {
  QStringList paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) return {};
    paths.push_back(url.toLocalFile());
  }
  return paths;
}

}  // namespace

FileDrops::FileDrops(QWidget& window, EditorState& state, QtToolkit& toolkit, TableToolkit& table,
                     WindowTable& model)
    : QObject(&window), window_(window), state_(state), toolkit_(toolkit), table_(table), model_(model) {
  window_.setAcceptDrops(true);
  // Controls that take drops of their own (the log, the edits) would take ours first.
  window_.installEventFilter(this);
  for (QWidget* control : window_.findChildren<QWidget*>()) control->installEventFilter(this);
}

bool FileDrops::IsEnabled(Control control) const {
  const QWidget* widget = FindControl(window_, control);
  return widget != nullptr && widget->isEnabled();
}

bool FileDrops::InJoinArea(QPoint windowPoint) const {
  const QWidget* grid = FindControl(window_, Control::SegmentTable);
  const QWidget* log = FindControl(window_, Control::Log);
  return grid != nullptr && log != nullptr && windowPoint.y() > grid->geometry().bottom() &&
         windowPoint.y() <= log->geometry().bottom();
}

FileDrops::Action FileDrops::ActionFor(const QStringList& paths, QPoint windowPoint) const {
  if (paths.isEmpty()) return Action::None;
  if (InJoinArea(windowPoint) && std::all_of(paths.begin(), paths.end(), IsWave)) {
    return IsEnabled(Control::AddJoinFile) ? Action::AddToJoin : Action::None;
  }
  if (paths.size() != 1) return Action::None;
  if (IsWave(paths.front())) return IsEnabled(Control::OpenSource) ? Action::OpenSource : Action::None;
  // A split in progress reads the table row by row: it is locked, for drops as for typing.
  if (IsMarksFile(paths.front())) return state_.SourceLoaded && IsEnabled(Control::SegmentTable) ? Action::LoadMarks : Action::None;
  return Action::None;
}

bool FileDrops::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  // The file dialogs are children of the window too, but windows of their own.
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget->window() != &window_) return false;
  auto* drop = static_cast<QDropEvent*>(event);  // the enter and move events are drop events too
  const QStringList paths = LocalFiles(drop->mimeData());
  if (paths.isEmpty()) return false;
  drop->setDropAction(Qt::CopyAction);
  // Where files may land is told as they move: two wave files may enter above the join area.
  if (type == QEvent::DragEnter) {
    drop->accept();
    return true;
  }
  const Action action = ActionFor(paths, widget->mapTo(&window_, drop->position().toPoint()));
  // Files the window does not take here are refused, not offered to the log or an edit.
  if (action == Action::None) {
    drop->ignore();
    return true;
  }
  drop->accept();
  // The work runs after the drop has ended, so no box is shown while the dragging program waits.
  if (type == QEvent::Drop) {
    QMetaObject::invokeMethod(this, [this, action, paths] { Run(action, paths); }, Qt::QueuedConnection);
  }
  return true;
}

void FileDrops::Run(Action action, const QStringList& paths) {
  const auto runAll = [&] {
    for (const QString& path : paths) {
      RunGuarded(toolkit_, [&] {
        switch (action) {
          case Action::OpenSource:
            // Through the button itself, so that whatever follows an opening (the waveform) follows too.
            toolkit_.ChooseInNextOpenDialog(path.toStdString());
            FindControl<QPushButton>(window_, Control::OpenSource)->click();
            break;
          case Action::AddToJoin:
            toolkit_.ChooseInNextOpenDialog(path.toStdString());
            ChooseJoinFile(state_, table_);
            break;
          case Action::LoadMarks:
            AsTableStep(state_, model_.history(), "load marks",
                        [&] { LoadRegularMarksFile(state_, table_, model_, path.toStdString()); });
            break;
          case Action::None: break;
        }
      });
    }
  };
  // The files of one drop join the list as one step.
  if (action == Action::AddToJoin) {
    AsTableStep(state_, model_.history(), "add join file", runAll);
  } else {
    runAll();
  }
}

}  // namespace k7
