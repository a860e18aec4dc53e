#include "ui/MainWindow.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolButton>
#include <algorithm>

#include "session/Joining.h"
#include "session/OpenSource.h"
#include "session/Splitting.h"
#include "session/Status.h"
#include "segments/ListFile.h"
#include "session/Marking.h"
#include "session/TableFills.h"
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
#include "ui/SilencePanel.h"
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
  // As in a spreadsheet, the first keystroke of text in a selected cell types into it.
  grid->setEditTriggers(grid->editTriggers() | QAbstractItemView::AnyKeyPressed);
  return grid;
}

QPlainTextEdit* CreateMemo(const DesignedControl& control, QWidget* parent) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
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
  markingRow_ = new MarkingRow(FindControl<QTableWidget>(*this, Control::SegmentTable));
  CreateSilencePanel(prompter);
  CreateMarksTool(prompter);
  CreateLongWork();
  BindEvents();
  // After the open dialog, the panel and the marks tool follow whether a source is open.
  connect(FindControl<QPushButton>(*this, Control::OpenSource), &QPushButton::clicked, silencePanel_,
          &SilencePanel::SourceChanged);
  connect(FindControl<QPushButton>(*this, Control::OpenSource), &QPushButton::clicked, marksTool_,
          &MarksTool::SourceChanged);
  Guarded([this, mode] { InitialiseMainWindow(state_, *toolkit_, mode); });
  statusTimer_->start();
}

MainWindow::~MainWindow() { longWork_->CancelAndWait(); }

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
      state_, *toolkit_, prompter, [this](const std::function<void()>& handler) { Guarded(handler); }, this);
  waveBand_->AddTool(silencePanel_);
  // Opening another source cancels a detection before the open dialog shows.
  connect(FindControl<QPushButton>(*this, Control::OpenSource), &QPushButton::clicked, silencePanel_,
          &SilencePanel::SourceChanged);
}

void MainWindow::CreateMarksTool(Prompter& prompter) {
  marksTool_ = new MarksTool(
      state_, *toolkit_, prompter, [this](const std::function<void()>& handler) { Guarded(handler); },
      [this](std::function<void(Toolkit&)> work) {
        StartWork([work = std::move(work)](EditorState&, Toolkit& toolkit, WorkProgress*) { work(toolkit); });
      },
      this);
  waveBand_->AddTool(marksTool_);
  connect(silencePanel_, &SilencePanel::DetectionStarted, marksTool_, [this] { marksTool_->DetectionRunning(true); });
  connect(silencePanel_, &SilencePanel::DetectionEnded, marksTool_, [this] { marksTool_->DetectionRunning(false); });
}

void MainWindow::Guarded(const std::function<void()>& handler) {
  RunGuarded(*toolkit_, handler);
  // Whatever moved the marking row (a mark, a clear, a list load), the table shows it.
  markingRow_->Follow(state_.MarkRow, false);
}

void MainWindow::CreateLongWork() {
  longWork_ = std::make_unique<LongWork>(*toolkit_);
  // Silence detection and the marks tool start work, or fill the table the work reads, too.
  busyControls_ = std::make_unique<BusyControls>(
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

// The work runs on a copy of the state, so that the window's stays its own thread's.
void MainWindow::StartWork(std::function<void(EditorState& state, Toolkit& toolkit, WorkProgress* progress)> work) {
  auto copy = std::make_shared<EditorState>(state_);
  longWork_->Start([copy, work = std::move(work)](Toolkit& toolkit, WorkProgress* progress) { work(*copy, toolkit, progress); },
                   [this, copy] { TakeLongWorkResults(state_, *copy); });
}

void MainWindow::OnClick(Control button, std::function<void()> handler) {
  connect(FindControl<QPushButton>(*this, button), &QPushButton::clicked, this,
          [this, handler = std::move(handler)] { Guarded(handler); });
}

void MainWindow::OnMark(Control button, std::function<void()> handler) {
  OnClick(button, [this, handler = std::move(handler)] {
    handler();
    markingRow_->Follow(state_.MarkRow, true);
  });
}

void MainWindow::BindEvents() {
  MediaPlayer& player = playerHost_.player();
  OnClick(Control::Quit, [this, &player] { Quit(state_, *toolkit_, player); });
  OnClick(Control::OpenSource, [this, &player] {
    if (const std::optional<OpenedSource> source = OpenSourceFile(state_, *toolkit_, player)) {
      waveBand_->view()->ShowSource(source->Path, source->DataStart,
                                    static_cast<std::int64_t>(state_.Header.DataPresent),
                                    state_.Header.SampleRate, PcmLayoutOf(state_.Header));
    }
  });
  OnMark(Control::MarkStart, [this, &player] { MarkStart(state_, *toolkit_, player); });
  OnMark(Control::MarkEnd, [this, &player] { MarkEnd(state_, *toolkit_, player); });
  OnClick(Control::OpenListFile, [this] { OpenMarksFile(state_, *toolkit_); });
  OnClick(Control::Split, [this] {
    const SplitOptions options{toolkit_->IsChecked(Control::WithoutHeader), toolkit_->IsChecked(Control::SwapBytes)};
    StartWork([options](EditorState& state, Toolkit& toolkit, WorkProgress* progress) {
      RunSplit(state, toolkit, options, progress);
    });
  });
  OnClick(Control::SaveListFile, [this] { StartWork([](EditorState&, Toolkit& toolkit, WorkProgress*) { SaveSourceListFile(toolkit); }); });
  OnClick(Control::AddJoinFile, [this] { ChooseJoinFile(state_, *toolkit_); });
  OnClick(Control::WriteJoined, [this] {
    StartWork([](EditorState& state, Toolkit& toolkit, WorkProgress* progress) { SaveJoinedFile(state, toolkit, progress); });
  });
  OnClick(Control::ClearTable, [this] { ClearSegmentTable(state_, *toolkit_); });
  auto* directories = FindControl<DirectoryList>(*this, Control::OutputDirectory);
  connect(FindControl<DriveList>(*this, Control::Drives), &DriveList::VolumeChosen, directories, &DirectoryList::ShowDirectory);
  connect(directories, &DirectoryList::Changed, this,
          [this] { Guarded([this] { LogOutputDirectory(*toolkit_); }); });
  // While long work runs the status pane shows its progress lines; the refresh comes after.
  connect(statusTimer_, &QTimer::timeout, this, [this, &player] {
    if (!longWork_->running()) Guarded([this, &player] { RefreshStatus(state_, *toolkit_, player); });
  });
  const std::pair<Control, std::int32_t> steps[] = {
      {Control::Back60, -60000},  {Control::Back10, -10000},    {Control::Back2, -2000},
      {Control::Forward2, 2000}, {Control::Forward10, 10000}, {Control::Forward60, 60000}};
  for (const auto& [button, step] : steps) {
    OnClick(button, [this, &player, step = step] { SeekBy(state_, *toolkit_, player, step); });
  }
  OnClick(Control::Stop, [this, &player] { Stop(state_, *toolkit_, player); });
  OnClick(Control::Play, [this, &player] { Play(state_, *toolkit_, player); });
  OnClick(Control::Pause, [this, &player] { Pause(state_, *toolkit_, player); });
  OnClick(Control::ToStart, [this, &player] { GoToStart(state_, *toolkit_, player); });
  OnClick(Control::ToEnd, [this, &player] { GoToEnd(state_, *toolkit_, player); });
  connect(FindControl<PlayBar>(*this, Control::PlayBar), &PlayBar::MouseDown, this, [this, &player](int x, int y) {
    Guarded([this, &player, x, y] { PlayRowSegment(state_, *toolkit_, player, x, y); });
  });
  new FileDrops(*this, state_, *toolkit_);
  WaveView* wave = waveBand_->view();
  wave->Attach(state_, *toolkit_, player);
  // Typed cells and marks move the spans at once.
  connect(FindControl<QTableWidget>(*this, Control::SegmentTable), &QTableWidget::cellChanged, wave, qOverload<>(&QWidget::update));
  (new TransportKeys(this, player))->NameKeysInHints();
  player.OnNotify = [this, &player] { Guarded([this, &player] { OnPlayFinished(state_, *toolkit_, player); }); };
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
  // Closing the window by its frame ends the run as "終了" does: the device is released.
  if (playerHost_.player().IsOpen()) playerHost_.player().Close();
  QWidget::closeEvent(event);
}

}  // namespace k7
