#include "ui/MainWindow.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolButton>
#include <algorithm>
#include <thread>

#include "core/WindowPosts.h"
#include "session/Joining.h"
#include "session/OpenSource.h"
#include "session/Splitting.h"
#include "session/Status.h"
#include "segments/ListFile.h"
#include "session/Marking.h"
#include "session/TableFills.h"
#include "session/TableSteps.h"
#include "session/WorkPlan.h"
#include "split/SegmentWriter.h"
#include "ui/BusyControls.h"
#include "ui/ControlTable.h"
#include "ui/ControlWidget.h"
#include "ui/DirectoryList.h"
#include "session/EventGuard.h"
#include "ui/FileDrops.h"
#include "ui/MarkingRow.h"
#include "ui/MarksTool.h"
#include "ui/PlayBar.h"
#include "ui/ProgressPanel.h"
#include "ui/QtText.h"
#include "ui/QtToolkit.h"
#include "ui/OutputBoxes.h"
#include "ui/SilencePanel.h"
#include "ui/SourceName.h"
#include "session/StartUp.h"
#include "analysis/PcmLayout.h"
#include "session/Transport.h"
#include "ui/TransportKeys.h"
#include "ui/WaveBand.h"
#include "ui/WaveView.h"
#include "ui/WindowTexts.h"
#include "session/WindowActions.h"

namespace k7 {
namespace {

// The face the window was designed with; Linux has its metric-compatible twins.
const QString kDesignFace = QStringLiteral("ＭＳ Ｐゴシック");
constexpr int kGridRows = 100;
constexpr int kGridColumns = 5;
constexpr int kGridColumnWidth = 83;
constexpr int kTimerIntervalMs = 1000;
// Client size that gives the designed 662 × 565 outer frame with a common title bar.
constexpr int kClientWidth = 654;
constexpr int kClientHeight = 538;
// The band below the designed area; a larger window gives its extra width to the band and the
// log pane, and its extra height to both in equal parts.
constexpr int kBandHeight = 130;
constexpr int kBandMargin = 8;
constexpr int kBandGap = 3;

QFont DesignFont(int pixels) {
  QFont::insertSubstitutions(kDesignFace, {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
  QFont font(kDesignFace);
  font.setPixelSize(pixels);
  return font;
}

// The design face's twins on Linux set some texts wider than their places; such a caption is
// condensed to fit rather than clipped or let run into its neighbour.
void FitCaption(QWidget* widget, int width) {
  if (qobject_cast<QLabel*>(widget) == nullptr && qobject_cast<QAbstractButton*>(widget) == nullptr) return;
  constexpr int kNarrowestStretch = 60;
  constexpr int kButtonPadding = 6;  // a push button's own size hint asks for far more than its text
  const auto* button = qobject_cast<QPushButton*>(widget);
  const int natural = button != nullptr
                          ? button->fontMetrics().horizontalAdvance(button->text()) + kButtonPadding
                          : widget->sizeHint().width();
  if (natural <= width) return;
  QFont font = widget->font();
  font.setStretch(std::max(kNarrowestStretch, 100 * width / natural));
  widget->setFont(font);
}

// Enter over the grid opens the current cell's editor, as F2 does.
class CellEditOnEnter : public QObject {
 public:
  explicit CellEditOnEnter(QTableWidget* grid) : QObject(grid), grid_(grid) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != grid_ || event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || !grid_->currentIndex().isValid()) return false;
    grid_->edit(grid_->currentIndex());
    return true;
  }

 private:
  QTableWidget* grid_;
};

QTableWidget* CreateGrid(QWidget* parent) {
  auto* grid = new QTableWidget(kGridRows, kGridColumns, parent);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setMinimumSectionSize(1);
  grid->horizontalHeader()->setDefaultSectionSize(kGridColumnWidth);
  grid->verticalHeader()->setMinimumSectionSize(1);
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 2);
  grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
  grid->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid->setShowGrid(true);
  // A cell is edited on F2, Enter or a double click only: the keys typed over a selected cell are
  // the window's (Space plays, S marks), never a cell's new text.
  grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  grid->installEventFilter(new CellEditOnEnter(grid));
  return grid;
}

QPlainTextEdit* CreateMemo(const DesignedControl& control, QWidget* parent) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The panes are the program's to write: what the user types there is nobody's.
  memo->setReadOnly(true);
  if (!control.text.empty()) memo->setPlainText(Q(control.text));
  // The log pane always shows both scroll bars; the one-line status pane none.
  const Qt::ScrollBarPolicy bars = control.control == Control::Log ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  memo->setHorizontalScrollBarPolicy(bars);
  memo->setVerticalScrollBarPolicy(bars);
  // The status pane's two lines of a split ("+Now Writing..." and the row) fit its 33 pixels.
  if (control.control == Control::Status) memo->document()->setDocumentMargin(1);
  return memo;
}

}  // namespace

MainWindow::MainWindow(Prompter& prompter, ModeRequest mode, QWidget* parent) : QWidget(parent), playerHost_(this) {
  setObjectName("Form1");
  setWindowTitle(DesignedText(kWindowCaption));
  setFont(DesignFont(12));
  move(27, 35);
  setMinimumSize(kClientWidth, kClientHeight + kBandHeight);
  resize(kClientWidth, kClientHeight + kBandHeight);
  CreateControls();
  waveBand_ = new WaveBand(this);
  LayOutBand();
  CreateDialogs();
  statusTimer_ = new QTimer(this);
  statusTimer_->setObjectName("Timer1");
  statusTimer_->setInterval(kTimerIntervalMs);
  toolkit_ = std::make_unique<QtToolkit>(
      MainWindowWidgets{this, FindControl<QTableWidget>(*this, Control::SegmentTable),
                        FindControl<QPlainTextEdit>(*this, Control::Log),
                        FindControl<QPlainTextEdit>(*this, Control::Status),
                        FindControl<DirectoryList>(*this, Control::OutputDirectory), openDialog_, saveDialog_},
      prompter);
  grid_ = std::make_unique<ToolkitGrid>(*toolkit_);
  model_ = std::make_unique<WindowTable>(rows_, history_, *grid_);
  table_ = std::make_unique<TableToolkit>(*toolkit_, *model_);
  markingRow_ = new MarkingRow(FindControl<QTableWidget>(*this, Control::SegmentTable));
  CreateSilencePanel(prompter);
  CreateMarksTool(prompter);
  shareBlocks_ = new ShareBlocksBox(this);
  waveBand_->AddTool(shareBlocks_, WaveBand::ToolRow::Second);
  titleTags_ = new TitleTagsBox(this);
  waveBand_->AddTool(titleTags_, WaveBand::ToolRow::Second);
  joinMarkers_ = new JoinMarkersBox(this);
  waveBand_->AddTool(joinMarkers_, WaveBand::ToolRow::Second);
  CreateLongWork();
  BindEvents();
  // After the open dialog, the panel and the marks tool follow whether a source is open.
  connect(FindControl<QPushButton>(*this, Control::OpenSource), &QPushButton::clicked, silencePanel_,
          &SilencePanel::SourceChanged);
  connect(FindControl<QPushButton>(*this, Control::OpenSource), &QPushButton::clicked, marksTool_,
          &MarksTool::SourceChanged);
  CreateUndoControls();
  CreateKeeping();
  sourceName_ = new SourceName(waveBand_);
  waveBand_->AddTool(sourceName_, WaveBand::ToolRow::Second);
  Guarded([this, mode] { InitialiseMainWindow(state_, *table_, mode); });
  statusTimer_->start();
}

MainWindow::~MainWindow() {
  DropHeaderRead();
  longWork_->CancelAndWait();
}

QtToolkit& MainWindow::toolkit() { return *toolkit_; }

void MainWindow::CreateControls() {
  QWidget* previous = nullptr;
  for (const DesignedControl& control : MainWindowControls()) {
    QWidget* widget = nullptr;
    switch (control.kind) {
      case ControlKind::Label: widget = new QLabel(DesignedText(control.text), this); break;
      case ControlKind::Button: widget = new QPushButton(DesignedText(control.text), this); break;
      case ControlKind::CheckBox: widget = new QCheckBox(DesignedText(control.text), this); break;
      case ControlKind::Edit: widget = new QLineEdit(Q(control.text), this); break;
      case ControlKind::Memo: widget = CreateMemo(control, this); break;
      case ControlKind::Grid: widget = CreateGrid(this); break;
      case ControlKind::PlayBar: widget = new PlayBar(this); break;
      case ControlKind::DirectoryList: widget = new DirectoryList(this); break;
      case ControlKind::DriveList: widget = new DriveList(this); break;
    }
    widget->setObjectName(Q(control.name));
    widget->setGeometry(control.left, control.top, control.width, control.height);
    if (control.fontPixels != 12) widget->setFont(DesignFont(control.fontPixels));
    FitCaption(widget, control.width);
    if (!control.hint.empty()) widget->setToolTip(DesignedText(control.hint));
    widget->setEnabled(control.enabled);
    widget->setHidden(!control.visible);
    if (widget->focusPolicy() != Qt::NoFocus) {
      if (previous != nullptr) setTabOrder(previous, widget);
      previous = widget;
    }
  }
}

void MainWindow::CreateDialogs() {
  openDialog_ = new QFileDialog(this);
  openDialog_->setObjectName("OpenDialog1");
  openDialog_->setOption(QFileDialog::DontUseNativeDialog);
  openDialog_->setFileMode(QFileDialog::ExistingFile);
  openDialog_->setNameFilter(Q(kOpenDialogFilter));
  const QString initial = Q(kOpenDialogDirectory);
  openDialog_->setDirectory(QDir(initial).exists() ? initial : QDir::currentPath());

  saveDialog_ = new QFileDialog(this);
  saveDialog_->setObjectName("SaveDialog1");
  saveDialog_->setOption(QFileDialog::DontUseNativeDialog);
  saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
  // Whether an existing file may be written over is the join's own rule, not the dialog's.
  saveDialog_->setOption(QFileDialog::DontConfirmOverwrite);
  saveDialog_->setDefaultSuffix(Q(kSaveDialogSuffix));
  saveDialog_->setDirectory(Q(kSaveDialogDirectory));
}

void MainWindow::CreateSilencePanel(Prompter& prompter) {
  silencePanel_ = new SilencePanel(
      state_, *table_, prompter, [this](const std::function<void()>& handler) { GuardedStep("detection", handler); },
      this);
  waveBand_->AddTool(silencePanel_);
  connect(silencePanel_, &SilencePanel::UncutGapsFound, waveBand_->view(), &WaveView::SetUncutGaps);
  // Opening another source cancels a detection before the open dialog shows.
  connect(FindControl<QPushButton>(*this, Control::OpenSource), &QPushButton::clicked, silencePanel_,
          &SilencePanel::SourceChanged);
}

QString MainWindow::RestoreHint() { return tr("このファイルで前に作った表を戻します（元に戻すで取り消せます）"); }

void MainWindow::CreateMarksTool(Prompter& prompter) {
  // A load through the tool is one step of the table's history; a save changes no row.
  marksTool_ = new MarksTool(
      state_, *table_, prompter, [this](const std::function<void()>& handler) { GuardedStep("load marks", handler); },
      [this](std::function<void(Toolkit&)> work) {
        StartWork([work = std::move(work)](EditorState&, Toolkit& toolkit, WorkProgress*) { work(toolkit); });
      },
      this);
  waveBand_->AddTool(marksTool_, WaveBand::ToolRow::Second);
  connect(silencePanel_, &SilencePanel::DetectionStarted, marksTool_, [this] { marksTool_->DetectionRunning(true); });
  connect(silencePanel_, &SilencePanel::DetectionEnded, marksTool_, [this] { marksTool_->DetectionRunning(false); });
}

void MainWindow::Guarded(const std::function<void()>& handler) {
  RunGuarded(*toolkit_, handler);
  // Whatever moved the marking row (a mark, a clear, a list load), the table shows it.
  markingRow_->Follow(state_.MarkRow, false);
  FollowHistory();
}

void MainWindow::GuardedStep(const char* step, const std::function<void()>& handler) {
  // Another change while an edge is held (a key, a detection landing) is a step of its own.
  if (dragging_) waveBand_->view()->DropEdge();
  Guarded([&] { AsTableStep(state_, history_, step, handler); });
}

void MainWindow::CreateUndoControls() {
  // Arrows rather than words: the tool row has no room for two more captions at the designed width.
  undoButton_ = new QToolButton(waveBand_);
  undoButton_->setText(QStringLiteral("↶"));
  undoButton_->setObjectName("UndoButton");
  undoButton_->setToolTip(tr("元に戻す: 表の最後の変更を取り消します（キー: Ctrl+Z）"));
  redoButton_ = new QToolButton(waveBand_);
  redoButton_->setText(QStringLiteral("↷"));
  redoButton_->setObjectName("RedoButton");
  redoButton_->setToolTip(tr("やり直す: 取り消した変更をもう一度行います（キー: Ctrl+Shift+Z / Ctrl+Y）"));
  waveBand_->AddTool(undoButton_, WaveBand::ToolRow::Second);
  waveBand_->AddTool(redoButton_, WaveBand::ToolRow::Second);
  connect(undoButton_, &QToolButton::clicked, this, [this] { Undo(false); });
  connect(redoButton_, &QToolButton::clicked, this, [this] { Undo(true); });
  // An edit's own undo (a cell's editor, a line edit) takes these keys first while it has focus.
  const std::pair<QKeySequence, bool> keys[] = {{QKeySequence(Qt::CTRL | Qt::Key_Z), false},
                                                {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), true},
                                                {QKeySequence(Qt::CTRL | Qt::Key_Y), true}};
  for (const auto& [sequence, redo] : keys) {
    connect(new QShortcut(sequence, this), &QShortcut::activated, this, [this, redo = redo] { Undo(redo); });
  }
  FollowHistory();
}

void MainWindow::Undo(bool redo) {
  // A run reads the table as it stands; a drag in hand is not yet a step.
  if (longWork_->running() || dragging_) return;
  Guarded([this, redo] { redo ? RedoTableStep(state_, *table_, *model_) : UndoTableStep(state_, *table_, *model_); });
  waveBand_->view()->update();
}

void MainWindow::TakeTypedCell(const QTableWidget* grid, int row, int col) {
  if (model_->showing()) return;
  const QTableWidgetItem* item = grid->item(row, col);
  const QString shown = item != nullptr ? item->text() : QString();
  // What the handlers wrote is in the list already; only what the user typed differs.
  if (shown == QString::fromStdString(rows_.Cell(col, row))) return;
  const std::string text = shown.toStdString();
  GuardedStep("edit cell", [&] { model_->SetCell(col, row, text); });
}

void MainWindow::CreateKeeping() {
  keeping_ = std::make_unique<TableKeeping>(JournalDirectory(), QCoreApplication::applicationPid());
  restoreButton_ = new QPushButton(tr("前回の表を戻す"), waveBand_);
  restoreButton_->setObjectName("RestoreTableButton");
  restoreButton_->hide();
  waveBand_->AddTool(restoreButton_, WaveBand::ToolRow::Second);
  connect(restoreButton_, &QPushButton::clicked, this, [this] { RestoreKept(); });
  dismissButton_ = new QToolButton(waveBand_);
  dismissButton_->setText(QStringLiteral("×"));
  dismissButton_->setObjectName("DismissRestoreButton");
  dismissButton_->setToolTip(tr("前回の表を戻さずに消します"));
  dismissButton_->hide();
  waveBand_->AddTool(dismissButton_, WaveBand::ToolRow::Second);
  connect(dismissButton_, &QToolButton::clicked, this, [this] {
    ++dismissals_;
    Guarded([this] { keeping_->Dismiss(state_, rows_, *table_); });
    ShowOffer();
  });
  keeping_->Start();
  ShowOffer();
  // At most half a second after a change the table is on its way to the disk.
  constexpr int kKeepIntervalMs = 500;
  keepTimer_ = new QTimer(this);
  keepTimer_->setInterval(kKeepIntervalMs);
  connect(keepTimer_, &QTimer::timeout, this, [this] { KeepTable(); });
  keepTimer_->start();
}

void MainWindow::ShowOffer() {
  const TableKeeping::Offer offer = keeping_->offer();
  restoreButton_->setVisible(offer != TableKeeping::Offer::None);
  dismissButton_->setVisible(offer != TableKeeping::Offer::None);
  switch (offer) {
    case TableKeeping::Offer::CrashedTable:
      restoreButton_->setToolTip(RestoreHint() + QStringLiteral("\n") + QString::fromStdString(keeping_->crashedSource()));
      break;
    case TableKeeping::Offer::JoinList:
      restoreButton_->setToolTip(tr("前に選んだ合体するものの一覧を戻します（元に戻すで取り消せます）"));
      break;
    case TableKeeping::Offer::Table:
    case TableKeeping::Offer::None: restoreButton_->setToolTip(RestoreHint()); break;
  }
}

void MainWindow::KeepTable() {
  const TableKeeping::Offer offer = keeping_->offer();
  keeping_->Keep(state_, rows_, *table_);
  if (keeping_->offer() != offer) ShowOffer();
}

void MainWindow::RestoreKept() {
  // A click while the crashed window's source opens is the restore already in hand.
  if (longWork_->running() || restoring_) return;
  if (keeping_->offer() == TableKeeping::Offer::CrashedTable) {
    // The crashed window's source opens first, as if chosen; its table is then the one offered.
    const int dismissals = dismissals_;
    restoring_ = true;
    toolkit_->ChooseInNextOpenDialog(keeping_->crashedSource());
    FindControl<QPushButton>(*this, Control::OpenSource)->click();
    restoring_ = false;
    // Dismissed while it opened: the offer is answered, and the source's own stands.
    if (dismissals_ != dismissals) {
      ShowOffer();
      return;
    }
  }
  GuardedStep("restore", [this] { keeping_->Restore(state_, *table_, *model_); });
  ShowOffer();
  waveBand_->view()->update();
}

std::optional<SourceHeaderRead> MainWindow::ReadHeaderOffThread(const std::string& path, const WaveHeader& start) {
  // A second open drops the first, whose wait then ends with nothing.
  DropHeaderRead();
  if (headerWait_ != nullptr) headerWait_->quit();
  QEventLoop wait;
  headerWait_ = &wait;
  std::optional<SourceHeaderRead> result;
  sourceName_->ShowOpening(QString::fromStdString(path));
  // What would change the table or start work waits for the open; another open may start.
  openingControls_->Disable();
  FindControl(*this, Control::OpenSource)->setEnabled(true);
  auto run = std::make_shared<HeaderReadRun>();
  headerRun_ = run;
  // The landing runs on this thread, where a drop clears `wanted` first: a dropped read never
  // reaches the wait it was started from.
  auto land = [run, &result, &wait](SourceHeaderRead read) {
    if (!run->wanted) return;
    result = std::move(read);
    wait.quit();
  };
  std::thread([run, path, start, hook = beforeHeaderRead, poster = &headerPoster_, land] {
    if (hook) hook();
    SourceHeaderRead read = ReadSourceHeader(path, start);
    const std::lock_guard lock(run->mutex);
    if (run->wanted) poster->Post([land, read = std::move(read)]() mutable { land(std::move(read)); });
  }).detach();
  wait.exec();
  if (headerWait_ == &wait) {
    headerWait_ = nullptr;
    headerRun_.reset();
    openingControls_->Restore();
    sourceName_->EndOpening();
  }
  return result;
}

void MainWindow::DropHeaderRead() {
  if (!headerRun_) return;
  {
    const std::lock_guard lock(headerRun_->mutex);
    headerRun_->wanted = false;
  }
  headerRun_.reset();
}

void MainWindow::FollowHistory() {
  if (undoButton_ == nullptr) return;
  undoButton_->setEnabled(history_.CanUndo());
  redoButton_->setEnabled(history_.CanRedo());
}

void MainWindow::CreateLongWork() {
  longWork_ = std::make_unique<LongWork>(*table_);
  // Silence detection and the marks tool start work, or fill the table the work reads, too.
  busyControls_ = std::make_unique<BusyControls>(
      *this, std::vector<QWidget*>{silencePanel_->startButton(), marksTool_->button()});
  openingControls_ = std::make_unique<BusyControls>(
      *this, std::vector<QWidget*>{silencePanel_->startButton(), marksTool_->button()});
  // A detection would fill the table the run is reading: it ends before the run begins.
  connect(longWork_.get(), &LongWork::Started, silencePanel_, &SilencePanel::SourceChanged);
  connect(longWork_.get(), &LongWork::Started, this, [this] { busyControls_->Disable(); });
  connect(longWork_.get(), &LongWork::Finished, this, [this] { busyControls_->Restore(); });
  // The run's progress takes the tool row's place of the detection it has just ended: the two
  // side by side do not fit the window's width.
  connect(longWork_.get(), &LongWork::Started, silencePanel_, &QWidget::hide);
  connect(longWork_.get(), &LongWork::Finished, silencePanel_, &QWidget::show);
  waveBand_->AddStatusWidget(new ProgressPanel(*longWork_));
}

// The work runs on a copy of the state and reads the window from its plan, both taken now, so
// that the window's stay its own thread's and the work never waits on that thread to read.
void MainWindow::StartWork(std::function<void(EditorState& state, Toolkit& toolkit, WorkProgress* progress)> work) {
  auto copy = std::make_shared<EditorState>(state_);
  auto plan = std::make_shared<WorkPlan>(PlanOf(*table_, rows_));
  longWork_->Start(
      [copy, plan, work = std::move(work)](WindowPosts& window, WorkProgress* progress) {
        PlanToolkit planned(std::move(*plan), window);
        work(*copy, planned, progress);
      },
      [this, copy] { TakeLongWorkResults(state_, *copy); });
}

void MainWindow::OnClick(Control button, std::function<void()> handler) {
  connect(FindControl<QPushButton>(*this, button), &QPushButton::clicked, this,
          [this, handler = std::move(handler)] { Guarded(handler); });
}

void MainWindow::OnMark(Control button, const char* step, std::function<void()> handler) {
  connect(FindControl<QPushButton>(*this, button), &QPushButton::clicked, this,
          [this, step, handler = std::move(handler)] {
            GuardedStep(step, [&] {
              handler();
              markingRow_->Follow(state_.MarkRow, true);
            });
          });
}

void MainWindow::BindEvents() {
  MediaPlayer& player = playerHost_.player();
  OnClick(Control::Quit, [this, &player] { Quit(state_, *table_, player); });
  OnClick(Control::OpenSource, [this, &player] {
    KeepTable();  // the source before keeps its last rows, which the open clears
    const HeaderReader read = [this](const std::string& path, const WaveHeader& start) {
      std::optional<SourceHeaderRead> header = ReadHeaderOffThread(path, start);
      KeepTable();  // and what was marked while the header was read, before the clear
      return header;
    };
    if (const std::optional<OpenedSource> source = OpenSourceFile(state_, *table_, player, read)) {
      // Another source's rows are not this one's to take back.
      history_.Clear();
      sourceName_->Show(QString::fromStdString(source->Path));
      keeping_->SourceOpened(source->Path, rows_, *table_);
      ShowOffer();
      waveBand_->view()->ShowSource(source->Path, source->DataStart,
                                    static_cast<std::int64_t>(source->Header.DataPresent),
                                    source->Header.SampleRate, source->Format);
    }
  });
  OnMark(Control::MarkStart, "mark start", [this, &player] { MarkStart(state_, *table_, *model_, player); });
  OnMark(Control::MarkEnd, "mark end", [this, &player] { MarkEnd(state_, *table_, *model_, player); });
  OnClick(Control::OpenListFile, [this] { GuardedStep("load marks", [this] { OpenMarksFile(state_, *table_, *model_); }); });
  OnClick(Control::Split, [this] {
    const SplitOptions options{toolkit_->IsChecked(Control::WithoutHeader), toolkit_->IsChecked(Control::SwapBytes),
                               shareBlocks_->isChecked()};
    SplitOutputs outputs;
    outputs.TitleTags = titleTags_->isChecked();
    outputs.Software = SoftwareTag();
    StartWork([options, outputs](EditorState& state, Toolkit& toolkit, WorkProgress* progress) {
      RunSplit(state, toolkit, options, progress, outputs);
    });
  });
  OnClick(Control::SaveListFile, [this] {
    StartWork([path = SourcePathOf(state_, *table_)](EditorState&, Toolkit& toolkit, WorkProgress*) {
      SaveSourceListFile(toolkit, path);
    });
  });
  OnClick(Control::AddJoinFile, [this] { GuardedStep("add join file", [this] { ChooseJoinFile(state_, *table_); }); });
  OnClick(Control::WriteJoined, [this] {
    // The dialog is the window's: the work starts once the output is chosen, with it in its plan.
    if (longWork_->running() || !ChooseJoinOutput(state_, *table_)) return;
    StartWork([inputMarkers = joinMarkers_->isChecked()](EditorState& state, Toolkit& toolkit, WorkProgress* progress) {
      WriteChosenJoin(state, toolkit, progress, inputMarkers);
    });
  });
  OnClick(Control::ClearTable, [this] { GuardedStep("clear", [this] { ClearSegmentTable(state_, *table_); }); });
  auto* directories = FindControl<DirectoryList>(*this, Control::OutputDirectory);
  connect(FindControl<DriveList>(*this, Control::Drives), &DriveList::VolumeChosen, directories, &DirectoryList::ShowDirectory);
  connect(directories, &DirectoryList::Changed, this,
          [this] { Guarded([this] { LogOutputDirectory(*table_); }); });
  // While long work runs the status pane shows its progress lines; the refresh comes after.
  connect(statusTimer_, &QTimer::timeout, this, [this, &player] {
    if (!longWork_->running()) Guarded([this, &player] { RefreshStatus(state_, *table_, player); });
  });
  const std::pair<Control, std::int32_t> steps[] = {
      {Control::Back60, -60000},  {Control::Back10, -10000},    {Control::Back2, -2000},
      {Control::Forward2, 2000}, {Control::Forward10, 10000}, {Control::Forward60, 60000}};
  for (const auto& [button, step] : steps) {
    OnClick(button, [this, &player, step = step] { SeekBy(state_, *table_, player, step); });
  }
  OnClick(Control::Stop, [this, &player] { Stop(state_, *table_, player); });
  OnClick(Control::Play, [this, &player] { Play(state_, *table_, player); });
  OnClick(Control::Pause, [this, &player] { Pause(state_, *table_, player); });
  OnClick(Control::ToStart, [this, &player] { GoToStart(state_, *table_, player); });
  OnClick(Control::ToEnd, [this, &player] { GoToEnd(state_, *table_, player); });
  connect(FindControl<PlayBar>(*this, Control::PlayBar), &PlayBar::MouseDown, this, [this, &player](int x, int y) {
    Guarded([this, &player, x, y] { PlayRowSegment(state_, *table_, *model_, player, x, y); });
  });
  new FileDrops(*this, state_, *toolkit_, *table_, *model_);
  WaveView* wave = waveBand_->view();
  wave->Attach(state_, *table_, player);
  // Typed cells and marks move the spans at once; a typed cell is a change of the list.
  auto* grid = FindControl<QTableWidget>(*this, Control::SegmentTable);
  connect(grid, &QTableWidget::cellChanged, this, [this, grid](int row, int col) { TakeTypedCell(grid, row, col); });
  connect(grid, &QTableWidget::cellChanged, wave, qOverload<>(&QWidget::update));
  // A drop's load closes its step after the cells it wrote: the buttons follow once it has.
  auto* followHistory = new QTimer(this);
  followHistory->setSingleShot(true);
  followHistory->setInterval(0);
  connect(followHistory, &QTimer::timeout, this, [this] { FollowHistory(); });
  connect(grid, &QTableWidget::cellChanged, followHistory, [followHistory] {
    if (!followHistory->isActive()) followHistory->start();
  });
  connect(wave, &WaveView::EdgeDragStarted, this, [this] {
    if (!state_.SourceLoaded) return;
    if (dragging_) history_.End(state_.MarkRow);
    history_.Begin("drag", state_.MarkRow);
    dragging_ = true;
  });
  connect(wave, &WaveView::EdgeDragEnded, this, [this] {
    if (!dragging_) return;
    dragging_ = false;
    history_.End(state_.MarkRow);
    FollowHistory();
  });
  (new TransportKeys(this, player))->NameKeysInHints();
  player.OnNotify = [this, &player] { Guarded([this, &player] { OnPlayFinished(state_, *table_, player); }); };
  // The status line shows the notice at once, unless long work's progress holds it.
  player.OnSoundMissing = [this, &player](const std::string& reason) {
    Guarded([this, &player, &reason] {
      ReportMissingSound(*table_, reason);
      if (!longWork_->running()) RefreshStatus(state_, *table_, player);
    });
  };
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOutBand();
}

void MainWindow::LayOutBand() {
  const DesignedControl& designed = DesignOf(Control::Log);
  const int extraWidth = std::max(0, width() - kClientWidth);
  const int extraHeight = std::max(0, height() - kClientHeight - kBandHeight);
  auto* log = FindControl<QPlainTextEdit>(*this, Control::Log);
  log->resize(designed.width + extraWidth, designed.height + extraHeight / 2);
  const int bandTop = log->geometry().bottom() + 1 + kBandGap;
  waveBand_->setGeometry(kBandMargin, bandTop, width() - 2 * kBandMargin, height() - bandTop - kBandGap);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Work still running stops at its file in hand, which it drops, before the window goes.
  longWork_->CancelAndWait();
  // An open still reading its header ends with nothing.
  DropHeaderRead();
  if (headerWait_ != nullptr) headerWait_->quit();
  KeepTable();
  keeping_->Closed();
  // Closing the window by its frame ends the run as "終了" does: the device is released.
  if (playerHost_.player().IsOpen()) playerHost_.player().Close();
  QWidget::closeEvent(event);
}

}  // namespace k7
