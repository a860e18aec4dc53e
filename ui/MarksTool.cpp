/*
 * Offers a button whose menu loads the table's rows from a chosen file or from the source's own
 * markers, or saves them in one of three formats. Each menu action reaches its handler through
 * guard_. The handlers call the two loads themselves, while a save settles only path and format
 * here and hands the writing to startWork_. The chosen format is kept nowhere but in the save
 * dialog's selected filter, and is looked up again by that filter's text.
 */
#include "ui/MarksTool.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <array>

#include "segments/MarksSave.h"
#include "session/EditorState.h"
#include "session/TableFills.h"
#include "ui/Prompter.h"
#include "ui/QtText.h"

namespace k7 {
namespace {

// The filter is the untranslated text and must go through tr() before it is shown or compared. The
// suffix has no dot, since Save() puts one in.
struct SaveFormat {
  MarksFormat format;
  const char* filter;
  const char* suffix;
};

// In the order the save dialog offers them; the first is the one chosen at first.
const std::array kSaveFormats = {
    SaveFormat{MarksFormat::List, QT_TRANSLATE_NOOP("k7::MarksTool", "リストファイル (*.txt)"), "txt"},
    SaveFormat{MarksFormat::Labels, QT_TRANSLATE_NOOP("k7::MarksTool", "ラベルファイル (*.txt *.lab)"), "txt"},
    SaveFormat{MarksFormat::Cue, QT_TRANSLATE_NOOP("k7::MarksTool", "CUEシート (*.cue)"), "cue"},
};

// Matches the translated text, the same tr() result the constructor gave the dialog, so each
// format's filter must stay distinct in every translation: of two alike, the earlier entry would
// win.
const SaveFormat& FormatOfFilter(const QString& filter) {
  for (const SaveFormat& format : kSaveFormats) {
    if (MarksTool::tr(format.filter) == filter) return format;
  }
  // Text that matches no entry, an empty string included, counts as the list format, so callers
  // always get a valid entry.
  return kSaveFormats.front();
}

}  // namespace

MarksTool::MarksTool(EditorState& state, TableToolkit& toolkit, Prompter& prompter, Guard guard, StartWork startWork,
                     QWidget* dialogParent, QWidget* parent)
    : QWidget(parent),
      state_(state),
      toolkit_(toolkit),
      prompter_(prompter),
      guard_(std::move(guard)),
      startWork_(std::move(startWork)),
      dialogParent_(dialogParent) {
  setObjectName("MarksTool");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  button_ = new QToolButton(this);
  button_->setObjectName("MarksButton");
  button_->setText(tr("マーク"));
  button_->setToolTip(tr("表の区間をリストファイル、ラベルファイル、CUEシートから読み込む、またはそれに保存する"));
  auto* menu = new QMenu(button_);
  QAction* open = menu->addAction(tr("マークを開く…"));
  open->setObjectName("MarksOpenAction");
  QAction* markers = menu->addAction(tr("音源のマーカーから読み込む"));
  markers->setObjectName("MarksFromSourceAction");
  save_ = menu->addAction(tr("マークを保存…"));
  save_->setObjectName("MarksSaveAction");
  button_->setMenu(menu);
  button_->setPopupMode(QToolButton::InstantPopup);
  // The menu's arrow is drawn in the button's corner: room for it beside the caption.
  button_->setMinimumWidth(button_->sizeHint().width() + style()->pixelMetric(QStyle::PM_MenuButtonIndicator));
  row->addWidget(button_);
  connect(open, &QAction::triggered, this, [this] { guard_([this] { Open(); }); });
  connect(markers, &QAction::triggered, this, [this] { guard_([this] { FromSourceMarkers(); }); });
  connect(save_, &QAction::triggered, this, [this] { guard_([this] { Save(); }); });

  openDialog_ = CreateDialog("MarksOpenDialog", dialogParent_);
  openDialog_->setFileMode(QFileDialog::ExistingFile);
  openDialog_->setNameFilters({tr("マークのファイル (*.txt *.lab *.cue)"), tr("すべてのファイル (*)")});
  saveDialog_ = CreateDialog("MarksSaveDialog", dialogParent_);
  saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
  QStringList filters;
  for (const SaveFormat& format : kSaveFormats) filters << tr(format.filter);
  saveDialog_->setNameFilters(filters);
  // Set by hand for the first filter, because filterSelected reports only a later choice.
  saveDialog_->setDefaultSuffix(QString::fromLatin1(kSaveFormats.front().suffix));
  // Keeps the ending given to a name typed without one in step with the filter: with the CUE
  // filter picked, "a" becomes "a.cue".
  connect(saveDialog_, &QFileDialog::filterSelected, saveDialog_, [this](const QString& filter) {
    saveDialog_->setDefaultSuffix(QString::fromLatin1(FormatOfFilter(filter).suffix));
  });
  // Gives the button its first state, which otherwise changes only when this slot is called.
  SourceChanged();
}

QFileDialog* MarksTool::CreateDialog(const char* name, QWidget* parent) {
  auto* dialog = new QFileDialog(parent);
  dialog->setObjectName(name);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  return dialog;
}

void MarksTool::SourceChanged() { button_->setEnabled(state_.SourceLoaded); }

// Only the save entry is held back; both loads stay available.
void MarksTool::DetectionRunning(bool running) { save_->setEnabled(!running); }

// Both dialogs start beside the source.
void MarksTool::Open() {
  if (!state_.SourceLoaded) return;
  openDialog_->setDirectory(QFileInfo(Q(SourcePathOf(state_, toolkit_))).absolutePath());
  const QString chosen = prompter_.RunFileDialog(*openDialog_);
  if (chosen.isEmpty()) return;
  // Loaded as a dropped file is: a FIFO or a device chosen is refused rather than waited on.
  LoadRegularMarksFile(state_, toolkit_, toolkit_.model(), chosen.toStdString());
}

void MarksTool::FromSourceMarkers() {
  // Tests Source itself rather than SourceLoaded, because the next line dereferences it.
  if (!state_.Source) return;
  LoadMarkerRows(state_, toolkit_, toolkit_.model(), state_.Source->Path, state_.Source->Markers);
}

void MarksTool::Save() {
  if (!state_.SourceLoaded) return;
  const QFileInfo source(Q(SourcePathOf(state_, toolkit_)));
  saveDialog_->setDirectory(source.absolutePath());
  // The list file's own name, as "Save_List_File" writes it, ending as the files of the format
  // the dialog still holds from the last save do.
  const char* suffix = FormatOfFilter(saveDialog_->selectedNameFilter()).suffix;
  // The source's own extension stays in the name: "a.wav" with the CUE filter is offered as
  // "a.wav.cue".
  saveDialog_->selectFile(source.fileName() + QLatin1Char('.') + QString::fromLatin1(suffix));
  const QString chosen = prompter_.RunFileDialog(*saveDialog_);
  if (chosen.isEmpty()) return;
  // Looked up afresh, since the filter may have been changed while the dialog was open.
  const MarksFormat format = FormatOfFilter(saveDialog_->selectedNameFilter()).format;
  // Path and format are captured by value because the work may run after this method returns. It
  // uses the toolkit it is handed, not toolkit_, which belongs to the user-interface side.
  startWork_([path = chosen.toStdString(), format](Toolkit& toolkit) { SaveMarksFile(toolkit, path, format); });
}

}  // namespace k7
