#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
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
#include <mutex>
#include <thread>

#include "session/EditorState.h"
#include "split/SegmentWriter.h"
#include "split/SplitRun.h"
#include "support/FakeToolkit.h"
#include "support/SegmentRow.h"
#include "support/WaveFixture.h"
#include "ui/ControlWidget.h"
#include "ui/DirectoryList.h"
#include "ui/FakePrompter.h"
#include "ui/LongWork.h"
#include "ui/ProgressPanel.h"
#include "ui/MainWindow.h"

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

// Records when a widget is painted.
class PaintClock : public QObject {
 public:
  explicit PaintClock(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
  ~PaintClock() override { widget_->removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) times.push_back(Clock::now());
    return false;
  }
  std::vector<Clock::time_point> times;

 private:
  QWidget* widget_;
};

std::vector<std::int64_t> GapsMs(const std::vector<Clock::time_point>& times) {
  std::vector<std::int64_t> gaps;
  for (std::size_t i = 1; i < times.size(); ++i) {
    gaps.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(times[i] - times[i - 1]).count());
  }
  return gaps;
}

// A window frozen by the work misses every deadline for the length of the run. A loaded
// machine's scheduler may delay any thread now and then, so a few late ones are let pass.
void ExpectWithin100Ms(std::vector<std::int64_t> gaps, const char* what) {
  ASSERT_FALSE(gaps.empty()) << what;
  std::sort(gaps.begin(), gaps.end());
  EXPECT_LE(gaps[gaps.size() * 95 / 100], 100) << what;
  EXPECT_LE(gaps.back(), 400) << what;
}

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
  // Every report of the work takes this long more, as it would from a slow disk.
  void SlowReports(std::chrono::milliseconds each) {
    form->longWork().progress().afterEachReport = [each] { std::this_thread::sleep_for(each); };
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

TEST_F(LongWorkTest, DuringASplitTheWindowPaintsShowsProgressAndKeepsPlaying) {
  Start(true);
  Open(Source(10));
  // A swapped segment of at most 512 KiB is copied 1 KiB at a time, and its last 2 KiB a frame
  // at a time: many reports, little disk.
  SetRow(0, "WRITE", "0", "1000", "a");
  FindControl<QCheckBox>(*form, Control::SwapBytes)->setChecked(true);
  std::mutex reportsHeld;
  std::vector<std::pair<Clock::time_point, std::int64_t>> reports;  // when the worker reported, and its count
  RunProgress& watched = form->longWork().progress();
  watched.afterEachReport = [&] {
    {
      const std::lock_guard<std::mutex> lock(reportsHeld);
      reports.emplace_back(Clock::now(), watched.done());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };
  Click(Control::Play);
  ProcessUntil([] { return false; }, std::chrono::milliseconds(300));  // the window's first paint

  // The play strip is asked to draw again every 20 ms, as a moving play cursor would be.
  QWidget* strip = FindControl<QWidget>(*form, Control::PlayBar);
  QTimer redraw;
  QObject::connect(&redraw, &QTimer::timeout, [strip] { strip->update(); });
  PaintClock paints(strip);
  std::vector<std::pair<Clock::time_point, int>> shown;  // when the bar moved, and to where
  auto* bar = form->findChild<QProgressBar*>("WorkProgressBar");
  QObject::connect(bar, &QProgressBar::valueChanged, [&shown](int value) { shown.emplace_back(Clock::now(), value); });
  std::vector<std::int32_t> positions;
  QObject::connect(&redraw, &QTimer::timeout, [&] { positions.push_back(form->player().Position()); });
  std::vector<bool> busy;
  QTimer::singleShot(300, [&] {
    busy = {form->longWork().running(),
            !Button(Control::OpenSource)->isEnabled(),
            !Button(Control::ClearTable)->isEnabled(),
            !FindControl<QWidget>(*form, Control::SegmentTable)->isEnabled(),
            Button(Control::Split)->isHidden(),
            form->findChild<QWidget*>("ProgressPanel")->isVisible()};
  });
  redraw.start(20);
  const auto started = Clock::now();
  Click(Control::Split);
  paints.times.assign(1, started);
  form->longWork().Wait();
  const auto ended = Clock::now();
  redraw.stop();
  paints.times.push_back(ended);

  // How long each report took to show on the bar (at once when the bar already showed as
  // much); the last ones may meet the end of the run.
  std::vector<std::int64_t> latencies;
  const std::int64_t total = watched.total();
  for (const auto& [when, done] : reports) {
    const int steps = static_cast<int>(done * bar->maximum() / total);
    const auto seen = std::find_if(shown.begin(), shown.end(), [&](const auto& s) { return s.second >= steps; });
    if (seen == shown.end()) continue;
    latencies.push_back(seen->first <= when ? 0 : GapsMs({when, seen->first})[0]);
  }

  EXPECT_GT(ended - started, std::chrono::milliseconds(600));  // the slowed run really was long
  ExpectWithin100Ms(GapsMs(paints.times), "paint");
  ASSERT_GT(latencies.size(), reports.size() / 2);
  ExpectWithin100Ms(latencies, "progress");
  ASSERT_GT(positions.size(), 5u);
  EXPECT_GT(positions.back() - positions.front(), 400);
  EXPECT_EQ(busy, std::vector<bool>(6, true));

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
