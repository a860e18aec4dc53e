/*
 * Takes a silence detection from the button press to the filled table. Start reads the edits, asks
 * before rows are replaced, remembers the table's cells and gives the scan to the background job;
 * the result comes back through the poster and Land to Finish, which fills the table and reports
 * the gaps left uncut. SetRunning locks the controls for the length of the run and drives the
 * progress timer. DetectionEnded comes from Finish, from Land when the landing raised, or from
 * SourceChanged when it drops the run.
 */
#include "ui/SilencePanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "analysis/SilenceProposals.h"
#include "segments/SegmentTable.h"
#include "session/EditorState.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Timing.h"
#include "core/Toolkit.h"
#include "session/TableToolkit.h"
#include "segments/ProposedRows.h"
#include "session/TableFills.h"
#include "ui/Prompter.h"
#include "ui/QtText.h"
#include "ui/WindowTexts.h"

namespace k7 {
namespace {

constexpr int kEditWidth = 44;
constexpr int kProgressWidth = 90;
constexpr int kProgressSteps = 1000;
constexpr int kProgressIntervalMs = 100;

QLineEdit* AddEdit(QHBoxLayout* row, QWidget* parent, const char* name, const QString& caption, const QString& text,
                   const QString& hint) {
  auto* label = new QLabel(caption, parent);
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(name);
  edit->setFixedWidth(kEditWidth);
  edit->setToolTip(hint);
  label->setToolTip(hint);
  label->setBuddy(edit);
  row->addWidget(label);
  row->addWidget(edit);
  return edit;
}

// The segment table's cells, row by row.
std::vector<std::string> SegmentCells(const Toolkit& toolkit) {
  // Two such lists differ when a cell in these columns or the number of rows has changed, which is
  // how Finish notices edits made during a scan.
  std::vector<std::string> cells;
  for (int row = 0; row < toolkit.RowCount(); ++row) {
    for (int col = kFlagColumn; col <= kTitleColumn; ++col) cells.push_back(toolkit.CellText(col, row));
  }
  return cells;
}

}  // namespace

SilencePanel::SilencePanel(EditorState& state, TableToolkit& toolkit, Prompter& prompter, Guard guard,
                           QWidget* dialogParent, QWidget* parent)
    : QWidget(parent),
      state_(state),
      toolkit_(toolkit),
      prompter_(prompter),
      guard_(std::move(guard)),
      dialogParent_(dialogParent) {
  setObjectName("SilencePanel");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  button_ = new QPushButton(BoxText(msg::kSilenceTitle), this);
  button_->setObjectName("SilenceButton");
  button_->setToolTip(tr("無音のところで区切った区間を表に入れます"));
  row->addWidget(button_);
  // The defaults only fill the edits; Start reads the parameters back from their texts.
  const SilenceParameters defaults;
  threshold_ = AddEdit(row, this, "SilenceThresholdEdit", tr("閾値dB"), "auto",
                       tr("これより小さいピークを無音とみなします (dBFS)。auto は雑音の床から決めます"));
  thresholdUsed_ = new QLabel(this);
  thresholdUsed_->setObjectName("SilenceThresholdUsed");
  thresholdUsed_->setToolTip(tr("最後に使った閾値 (dBFS)"));
  row->addWidget(thresholdUsed_);
  tracks_ = AddEdit(row, this, "SilenceTracksEdit", tr("曲数"), "",
                    tr("曲数が分かっているときは、最も長い無音から順にその数に区切ります (空欄: 無音msで区切る)"));
  minSilence_ = AddEdit(row, this, "SilenceMinSilenceEdit", tr("無音ms"), QString::number(defaults.MinSilenceMs),
                        tr("これより短い無音では区切りません"));
  minSegment_ = AddEdit(row, this, "SilenceMinSegmentEdit", tr("最短ms"), QString::number(defaults.MinSegmentMs),
                        tr("これより短い音は近い方の隣とつなぎます (どの音からも遠いものは捨てます)"));
  pad_ = AddEdit(row, this, "SilencePadEdit", tr("余白ms"), QString::number(defaults.PadMs),
                 tr("区間の前後に残す無音 (無音の中央まで)"));
  progress_ = new QProgressBar(this);
  progress_->setObjectName("SilenceProgress");
  progress_->setRange(0, kProgressSteps);
  progress_->setFixedWidth(kProgressWidth);
  progress_->setVisible(false);
  row->addWidget(progress_);
  progressTimer_ = new QTimer(this);
  progressTimer_->setInterval(kProgressIntervalMs);
  connect(progressTimer_, &QTimer::timeout, this, &SilencePanel::ShowProgress);
  // Start runs inside the guard because a text that is no number raises there.
  connect(button_, &QPushButton::clicked, this, [this] { guard_([this] { Start(); }); });
  button_->setEnabled(state_.SourceLoaded);
}

SilencePanel::~SilencePanel() = default;

void SilencePanel::SourceChanged() {
  if (running()) {
    // A dropped job never reaches Finish, so the controls are released and the end announced here.
    job_.Drop();
    SetRunning(false);
    emit DetectionEnded();
  }
  // Sent even when nothing was running: gaps reported earlier belong to the former source.
  emit UncutGapsFound({});
  // Comes after SetRunning, which enables the button whether or not a source is open.
  button_->setEnabled(state_.SourceLoaded);
}

void SilencePanel::Start() {
  if (!state_.SourceLoaded || running()) return;
  // Texts that are not numbers stop here, as any edit's number does.
  SilenceParameters parameters;
  // The edits are all read and checked before anything changes, so a bad one leaves the panel idle
  // and the table as it was.
  parameters.ThresholdDb = ParseThreshold(threshold_->text().toStdString());
  const std::string tracks = tracks_->text().trimmed().toStdString();
  // An empty edit gives 0, no wanted number of tracks; the silences are then judged by their
  // length.
  parameters.Tracks = tracks.empty() ? 0 : StrToInt(tracks);
  parameters.MinSilenceMs = StrToInt(minSilence_->text().toStdString());
  parameters.MinSegmentMs = StrToInt(minSegment_->text().toStdString());
  parameters.PadMs = StrToInt(pad_->text().toStdString());
  if (const std::optional<std::string> problem = SilenceParametersProblem(parameters)) {
    ShowError(toolkit_, FillPattern(msg::kSilenceParameterBad, *problem), msg::kErrorTitle);
    return;
  }
  if (!MayReplaceRows()) return;
  // Taken after the question, so it holds the rows the user agreed to lose.
  cellsAtStart_ = SegmentCells(toolkit_);

  SetRunning(true);
  emit UncutGapsFound({});
  // The path is worked out here, on the window's thread, and captured by value with the
  // parameters: the worker touches neither the state nor the widgets.
  job_.Start([parameters, path = SourcePathOf(state_, toolkit_)](
                 JobProgress& progress) { return ScanForSilence(path, parameters, &progress); },
             [this, parameters](const SilenceScanResult& result) { Finish(parameters, result); });
  // The result lands as a queued call, so DetectionEnded cannot overtake this signal even when the
  // scan is very short.
  emit DetectionStarted();
}

void SilencePanel::Finish(const SilenceParameters& parameters, const SilenceScanResult& result) {
  // Outside the guard, so the controls come back even when filling the table raises.
  SetRunning(false);
  guard_([&] {
    if (result.Status == SilenceScanStatus::Done) {
      // Rows marked or typed while the scan ran are replaced only when the user says so.
      if (SegmentCells(toolkit_) != cellsAtStart_ && !MayReplaceRows()) return;
      thresholdUsed_->setText(Q("= " + FormatFloat(result.Report.ThresholdDb)));
      FillProposedRows(state_, toolkit_, toolkit_.model(), parameters, result.Report, result.SampleRate);
      std::vector<std::pair<std::int64_t, std::int64_t>> uncut;
      for (const GapCandidate& gap : result.Report.Gaps) {
        if (gap.Verdict == GapVerdict::Cut || gap.Verdict == GapVerdict::Outside) continue;
        uncut.emplace_back(FrameToMsDown(gap.Span.Start, result.SampleRate), FrameToMsUp(gap.Span.End, result.SampleRate));
      }
      emit UncutGapsFound(uncut);
    } else if (result.Status != SilenceScanStatus::Cancelled) {
      ShowError(toolkit_, SilenceScanFailureText(result), msg::kErrorTitle);
    }
  });
  emit DetectionEnded();
}

bool SilencePanel::MayReplaceRows() {
  // An empty table is replaced without asking.
  return !TableHoldsRows(toolkit_) ||
         prompter_.AskYesNo(dialogParent_, BoxText(msg::kReplaceRowsQuestion), BoxText(msg::kSilenceTitle));
}

void SilencePanel::ShowProgress() {
  // The worker may move on between the two relaxed loads; the values serve only the display.
  const std::int64_t total = job_.progress().Total.load(std::memory_order_relaxed);
  const std::int64_t done = job_.progress().Done.load(std::memory_order_relaxed);
  // Multiplied before dividing, or the whole-number division would give 0 until the end: 3 of 8
  // done gives 3 * 1000 / 8 = 375. The bar stays at 0 while the total is unknown.
  progress_->setValue(total > 0 ? static_cast<int>(done * kProgressSteps / total) : 0);
}

void SilencePanel::Land(const std::function<void()>& landing) {
  // Still false after the guard only when the landing raised, as with an error from the scan
  // itself. Finish has not announced the end then, so it is done here.
  bool landed = false;
  guard_([&] {
    landing();
    landed = true;
  });
  if (landed) return;
  SetRunning(false);
  emit DetectionEnded();
}

void SilencePanel::SetRunning(bool running) {
  for (QWidget* control : std::initializer_list<QWidget*>{button_, threshold_, tracks_, minSilence_, minSegment_, pad_}) {
    control->setEnabled(!running);
  }
  // Reset on both edges, so a new run does not show the last one's progress.
  progress_->setValue(0);
  progress_->setVisible(running);
  if (running) {
    progressTimer_->start();
  } else {
    progressTimer_->stop();
  }
}

}  // namespace k7
