#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

#include "core/BackgroundJob.h"
#include "session/EditorState.h"
#include "session/Splitting.h"
#include "split/SegmentWriter.h"
#include "support/Farewell.h"
#include "support/FakeToolkit.h"
#include "support/Gate.h"
#include "support/SegmentRow.h"
#include "support/WaveFixture.h"
#include "ui/ControlWidget.h"
#include "ui/DirectoryList.h"
#include "ui/FakePrompter.h"
#include "ui/LongWork.h"
#include "ui/ProgressPanel.h"
#include "ui/MainWindow.h"
#include "ui/SilencePanel.h"
#include "ui/WaveView.h"

namespace k7 {
namespace {

using Clock = std::chrono::steady_clock;
using Names = std::vector<std::string>;

constexpr std::int64_t kBytesPerSecond = 176400;

// Answers boxes as a user would: some time passes with the event loop running, as under a
// modal box, before the box goes. Records whether the log grew meanwhile.
class WaitingPrompter : public test::FakePrompter {
 public:
  void ShowMessage(QWidget* parent, const QString& text, const QString& title, BoxIcon icon) override {
    FakePrompter::ShowMessage(parent, text, title, icon);
    if (log == nullptr) return;
    const int lines = log->blockCount();
    QEventLoop modal;
    QTimer::singleShot(150, &modal, &QEventLoop::quit);
    modal.exec();
    logGrewDuringABox = logGrewDuringABox || log->blockCount() != lines;
  }
  const QPlainTextEdit* log = nullptr;
  bool logGrewDuringABox = false;
};

// Counts a widget's paints.
class PaintCount : public QObject {
 public:
  explicit PaintCount(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
  ~PaintCount() override { widget_->removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
  int count = 0;

 private:
  QWidget* widget_;
};

// True when the whole of the block's line lies within the pane's visible area.
bool LineShown(const QPlainTextEdit* pane, int block) {
  const QRect line = pane->cursorRect(QTextCursor(pane->document()->findBlockByNumber(block)));
  return line.top() >= 0 && line.bottom() < pane->viewport()->height();
}

class LongWorkTest : public testing::Test {
 protected:
  void Start(bool extended) {
    std::filesystem::current_path(dir.path());
    if (extended) test::WriteFile(dir.File("Kolbrane7.exe"), {});
    form = std::make_unique<MainWindow>(prompter);
    prompter.boxes.clear();
    prompter.log = Pane(Control::Log);
    std::filesystem::create_directory(dir.path() / "out");
    FindControl<DirectoryList>(*form, Control::OutputDirectory)->ShowDirectory(QString::fromStdString(dir.File("out")));
    form->show();
  }
  ~LongWorkTest() override {
    form.reset();
    std::filesystem::current_path(previous);
  }
  // A source of `seconds` of silence, its data a hole in the file so that it costs no disk.
  std::string Source(std::int64_t seconds) {
    const std::string path = dir.File("source.wav");
    test::WriteFile(path, test::BuildWave({}));
    const auto data = static_cast<std::uint32_t>(seconds * kBytesPerSecond);
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    const std::uint32_t sizes[] = {36 + data, data};
    for (const auto& [offset, size] : {std::pair{4L, sizes[0]}, std::pair{40L, sizes[1]}}) {
      std::fseek(file, offset, SEEK_SET);
      const std::uint8_t bytes[] = {static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                                    static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 24)};
      std::fwrite(bytes, 1, 4, file);
    }
    std::fclose(file);
    std::filesystem::resize_file(path, 44 + data);
    return path;
  }
  void Open(const std::string& path) {
    prompter.answers = {QString::fromStdString(path)};
    Click(Control::OpenSource);
  }
  void SetRow(int row, const char* flag, const char* start, const char* end, const char* title) {
    test::SetSegmentRow(form->toolkit(), row, flag, start, end, title);
  }
  // Once more than `bytes` are written, the work holds at each report until it is told to stop,
  // so that the stop surely falls within the file then in hand.
  void HoldAfter(std::int64_t bytes) {
    RunProgress& progress = form->longWork().progress();
    progress.afterEachReport = [&progress, bytes] {
      const auto until = Clock::now() + std::chrono::seconds(60);
      while (progress.done() > bytes && !progress.StopRequested() && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    };
  }
  // Keeps the event loop going until `done` holds.
  template <typename Done>
  void ProcessUntil(Done done, std::chrono::milliseconds atMost = std::chrono::seconds(60)) {
    const auto until = Clock::now() + atMost;
    while (!done() && Clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  Names Outputs() { return test::EntryNames(dir.path() / "out"); }
  QPushButton* Button(Control control) { return FindControl<QPushButton>(*form, control); }
  void Click(Control control) { Button(control)->click(); }
  QPlainTextEdit* Pane(Control control) { return FindControl<QPlainTextEdit>(*form, control); }
  QStringList Log() { return Pane(Control::Log)->toPlainText().split('\n'); }

  std::filesystem::path previous = std::filesystem::current_path();
  test::TempDir dir;
  WaitingPrompter prompter;
  std::unique_ptr<MainWindow> form;
};

// The worker is held at its first report; meanwhile the window must go on answering: a queued
// event runs, the play strip paints, the bar shows the bytes reported and the player plays on.
// A window frozen by the work would do none of it until the gate opens.
TEST_F(LongWorkTest, WhileTheWorkerIsHeldTheWindowPaintsShowsProgressAndKeepsPlaying) {
  Start(true);
  Open(Source(10));
  SetRow(0, "WRITE", "0", "1000", "a");
  FindControl<QCheckBox>(*form, Control::SwapBytes)->setChecked(true);
  test::Gate gate;
  std::atomic<bool> held{false};
  RunProgress& watched = form->longWork().progress();
  watched.afterEachReport = [&] {
    if (!held.exchange(true)) gate.Hold();
  };
  Button(Control::Play)->click();
  QWidget* strip = FindControl<QWidget>(*form, Control::PlayBar);
  PaintCount paints(strip);
  Button(Control::Split)->click();
  // The event loop runs while the worker gets there.
  ProcessUntil([&] { return held.load(); });
  ASSERT_TRUE(held.load());
  const std::int64_t doneWhenHeld = watched.done();
  const std::int32_t positionWhenHeld = form->player().Position();
  const int paintsWhenHeld = paints.count;

  bool queuedRan = false;
  QMetaObject::invokeMethod(form.get(), [&queuedRan] { queuedRan = true; }, Qt::QueuedConnection);
  strip->update();
  auto* bar = form->findChild<QProgressBar*>("WorkProgressBar");
  // The bar's range is set once it has seen the total.
  const auto heldSteps = [&] { return static_cast<int>(doneWhenHeld * bar->maximum() / watched.total()); };
  const auto answered = [&] {
    return queuedRan && paints.count > paintsWhenHeld && bar->maximum() > 0 && bar->value() == heldSteps() &&
           form->player().Position() > positionWhenHeld;
  };
  ProcessUntil(answered);
  EXPECT_TRUE(queuedRan);
  EXPECT_GT(paints.count, paintsWhenHeld);
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), heldSteps());
  EXPECT_GT(form->player().Position(), positionWhenHeld);
  EXPECT_EQ(watched.done(), doneWhenHeld) << "the worker was still held";
  const std::vector<bool> busy = {form->longWork().running(), !Button(Control::OpenSource)->isEnabled(),
                                  !Button(Control::ClearTable)->isEnabled(), !FindControl<QWidget>(*form, Control::SegmentTable)->isEnabled(),
                                  Button(Control::Split)->isHidden(), form->findChild<QWidget*>("ProgressPanel")->isVisible()};
  EXPECT_EQ(busy, std::vector<bool>(6, true));
  gate.Open();
  form->longWork().Wait();

  EXPECT_EQ(Outputs(), Names{"a.wav"});
  EXPECT_TRUE(Button(Control::OpenSource)->isEnabled());
  EXPECT_FALSE(Button(Control::AddJoinFile)->isEnabled());  // as it was before the run
  EXPECT_FALSE(Button(Control::Split)->isHidden());
  EXPECT_TRUE(Button(Control::Split)->isEnabled());
  EXPECT_FALSE(form->findChild<QWidget*>("ProgressPanel")->isVisible());
  EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(LongWorkTest, BothStatusLinesShowWithinThePaneAndTheLogFollowsItsLastLine) {
  Start(true);
  Open(Source(2));
  SetRow(0, "WRITE", "0", "100", "a");
  SetRow(1, "WRITE", "100", "200", "b");
  Click(Control::Split);
  form->longWork().Wait();

  const QPlainTextEdit* status = Pane(Control::Status);
  EXPECT_EQ(status->toPlainText(), "+Now Writing...\n1");
  EXPECT_EQ(status->size(), QSize(313, 33));
  EXPECT_TRUE(LineShown(status, 0));
  EXPECT_TRUE(LineShown(status, 1));
  const QPlainTextEdit* log = Pane(Control::Log);
  EXPECT_TRUE(LineShown(log, log->blockCount() - 1));
}

class CancelTest : public LongWorkTest, public testing::WithParamInterface<bool> {};

TEST_P(CancelTest, DropsTheFileInHandAndKeepsTheFilesBefore) {
  const bool byKey = GetParam();
  Start(true);
  Open(Source(60));
  SetRow(0, "WRITE", "0", "10000", "a");
  SetRow(1, "WRITE", "10000", "40000", "b");
  SetRow(2, "WRITE", "40000", "60000", "c");
  HoldAfter(10 * kBytesPerSecond);
  Click(Control::Split);
  ProcessUntil([this] { return form->longWork().progress().done() > 10 * kBytesPerSecond; });
  if (byKey) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_Escape);
  } else {
    form->findChild<QPushButton*>("CancelButton")->click();
  }
  form->longWork().Wait();

  EXPECT_EQ(Outputs(), Names{"a.wav"});  // nor any temporary
  EXPECT_EQ(test::ReadFile(dir.File("out/a.wav")).size(), 44u + 10 * kBytesPerSecond);
  EXPECT_EQ(Log().last().toStdString(), "+Cancelled while writing " + form->toolkit().ShownDirectory() + "/b.wav");
  EXPECT_FALSE(Button(Control::Split)->isHidden());
  EXPECT_TRUE(Button(Control::ClearTable)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(ByButtonAndByEsc, CancelTest, testing::Bool());

TEST_F(LongWorkTest, TheLogBoxesAndStatusAreThoseOfARunWithoutTheWindow) {
  Start(false);
  const std::string source = Source(1);
  Open(source);
  const char* rows[][4] = {{"WRITE", "0", "300", "a"}, {"WRITE", "300", "600", "b"}, {"ignore", "0", "1", "x"},
                           {"WRITE", "600", "900", "c"}};
  test::FakeToolkit plain;
  plain.openFileName = source;
  plain.shownDirectory = form->toolkit().ShownDirectory();
  for (int row = 0; row < 4; ++row) {
    SetRow(row, rows[row][0], rows[row][1], rows[row][2], rows[row][3]);
    plain.SetRow(row, rows[row][0], rows[row][1], rows[row][2], rows[row][3]);
  }
  test::WriteFile(dir.File("out/b.wav"), {1});  // a box in the middle of the run
  EditorState state;
  RunSplit(state, plain, {});
  for (const char* name : {"a.wav", "c.wav"}) std::filesystem::remove(dir.path() / "out" / name);

  const int before = static_cast<int>(Log().size());
  Click(Control::Split);
  form->longWork().Wait();

  std::vector<std::string> lines;
  for (const QString& line : Log().mid(before)) lines.push_back(line.toStdString());
  EXPECT_EQ(lines, plain.log);
  EXPECT_EQ(prompter.boxes, plain.boxes);
  EXPECT_EQ(Pane(Control::Status)->toPlainText().toStdString(), plain.status[0] + "\n" + plain.status[1]);
  EXPECT_FALSE(prompter.logGrewDuringABox);  // the run waited for the box
  EXPECT_EQ(Outputs(), (Names{"a.wav", "b.wav", "c.wav"}));
}

TEST_F(LongWorkTest, ClosingTheWindowMidRunStopsTheWorkFirst) {
  Start(true);
  Open(Source(60));
  SetRow(0, "WRITE", "0", "10000", "a");
  SetRow(1, "WRITE", "10000", "50000", "b");
  HoldAfter(10 * kBytesPerSecond);
  Click(Control::Split);
  ProcessUntil([this] { return form->longWork().progress().done() > 10 * kBytesPerSecond; });
  form->close();

  EXPECT_FALSE(form->longWork().running());
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(Outputs(), Names{"a.wav"});
}

TEST_F(LongWorkTest, AWindowDestroyedMidRunLeavesNoTemporary) {
  Start(true);
  Open(Source(60));
  SetRow(0, "WRITE", "0", "40000", "a");
  HoldAfter(0);
  Click(Control::Split);
  ProcessUntil([this] { return form->longWork().progress().done() > 0; });
  form.reset();
  EXPECT_EQ(Outputs(), Names{});
}

// Each kind of background work, caught between its start and its landing on the window: the
// window closes and goes without waiting for a worker that is gone, or for one that never ends.
enum class Job { Split, Summary, FramePeaks, Silence };

std::string JobName(const testing::TestParamInfo<Job>& info) {
  constexpr const char* kNames[] = {"Split", "Summary", "FramePeaks", "Silence"};
  return kNames[static_cast<int>(info.param)];
}

class ClosingWhileAJobRunsTest : public LongWorkTest, public testing::WithParamInterface<Job> {};

TEST_P(ClosingWhileAJobRunsTest, EndsTheJobAndLeavesNothingBehind) {
  Start(true);
  Open(Source(6000));  // a sparse gibibyte: every reader has a long way to go
  auto* view = form->findChild<WaveView*>("WaveView");
  switch (GetParam()) {
    case Job::Split:
      SetRow(0, "WRITE", "0", "3000000", "a");
      HoldAfter(0);
      Button(Control::Split)->click();
      ProcessUntil([this] { return form->longWork().progress().done() > 0; });
      EXPECT_TRUE(form->longWork().running());
      break;
    case Job::Summary:
      EXPECT_FALSE(view->SummaryEnded());
      break;
    case Job::FramePeaks:
      view->SetTimeView(PannedTo(ZoomedAround(view->timeView(), 0, 1e-9), 1e8));
      view->grab();  // painted now, as the band would be
      EXPECT_TRUE(view->picture().LoadingFrames());
      break;
    case Job::Silence:
      form->findChild<QPushButton*>("SilenceButton")->click();
      EXPECT_TRUE(form->findChild<SilencePanel*>("SilencePanel")->running());
      break;
  }
  form->close();
  form.reset();
  EXPECT_EQ(Outputs(), Names{});
}

INSTANTIATE_TEST_SUITE_P(EachKind, ClosingWhileAJobRunsTest,
                         testing::Values(Job::Split, Job::Summary, Job::FramePeaks, Job::Silence), JobName);

// Every read the window starts is held before it begins, as by a disk that does not answer,
// and deaf to its cancel; once let go, each ends on its own.
class HeldReads {
 public:
  HeldReads() {
    BackgroundJob::SetWorkHook([gate = gate_, farewell = std::make_shared<test::Farewell>(allGone_)] { gate->Hold(); });
  }
  ~HeldReads() { LetGo(); }
  void AwaitHeld(int count) { gate_->WaitForArrivals(count); }
  // True once every held read has ended and let go of what it held.
  bool LetGo() {
    BackgroundJob::SetWorkHook(nullptr);
    gate_->Open();
    return allGoneSeen_.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  }

 private:
  std::shared_ptr<test::Gate> gate_ = std::make_shared<test::Gate>();
  std::promise<void> allGone_;
  std::shared_future<void> allGoneSeen_ = allGone_.get_future().share();
};

// The summary, the frames of a fine zoom and a detection are held by the disk: opening another
// source and closing the window return without waiting for them, and they end later on their
// own, touching nothing of the window (AddressSanitizer would see it).
TEST_F(LongWorkTest, OpeningAnotherSourceAndClosingTheWindowDoNotWaitForAHeldRead) {
  HeldReads reads;
  Start(true);
  const std::string first = Source(60);
  const std::string second = dir.File("second.wav");
  std::filesystem::copy_file(first, second);
  Open(first);
  auto* view = form->findChild<WaveView*>("WaveView");
  view->SetTimeView(PannedTo(ZoomedAround(view->timeView(), 0, 1e-9), 1e6));
  view->grab();
  auto* silence = form->findChild<SilencePanel*>("SilencePanel");
  form->findChild<QPushButton*>("SilenceButton")->click();
  reads.AwaitHeld(3);
  ASSERT_TRUE(view->picture().LoadingFrames());
  ASSERT_TRUE(silence->running());

  Open(second);
  EXPECT_EQ(form->toolkit().OpenDialogFileName(), second);
  EXPECT_FALSE(view->picture().LoadingFrames());
  EXPECT_FALSE(silence->running());
  reads.AwaitHeld(4);  // the second source's summary
  EXPECT_FALSE(view->SummaryEnded());

  form->close();
  form.reset();
  EXPECT_TRUE(reads.LetGo());
  EXPECT_EQ(Outputs(), Names{});
}

TEST(ProgressTextTest, BytesDoneOfTheTotalAndTheTimeLeftOnceARateIsKnown) {
  constexpr std::int64_t kMiB = 1 << 20;
  struct Case {
    std::int64_t done, total, elapsedMs;
    const char* text;
  } cases[] = {
      {0, 512 * kMiB, 0, "0.0 / 512.0 MiB"},
      {kMiB / 2, 4 * kMiB, 400, "0.5 / 4.0 MiB"},  // too soon for a rate
      {kMiB, 4 * kMiB, 1000, "1.0 / 4.0 MiB  残り 0:03"},
      {10 * kMiB, 1000 * kMiB, 2000, "10.0 / 1000.0 MiB  残り 3:18"},
      {4 * kMiB, 4 * kMiB, 5000, "4.0 / 4.0 MiB  残り 0:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressText(c.done, c.total, c.elapsedMs).toStdString(), c.text);
}

}  // namespace
}  // namespace k7
