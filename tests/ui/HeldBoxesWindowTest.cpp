// Boxes that long work raises while it goes on: each is modal, as the user sees it, and holds
// back what the work shows after it, never the work. The window closed, the run cancelled or an
// error raised while a box is open, a table whose every row raises one, and SIGTERM meanwhile.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Messages.h"
#include "core/TemporaryNames.h"
#include "core/WorkProgress.h"
#include "support/Shell.h"
#include "support/SoundRecipe.h"
#include "support/WaveFixture.h"
#include "ui/ControlWidget.h"
#include "ui/FakePrompter.h"
#include "ui/LongWork.h"
#include "ui/MainWindow.h"

namespace k7 {
namespace {

// A box runs an event loop of its own until the user dismisses it, as a modal box does; the
// user here does `whileOpen` first, then dismisses it.
class ModalBoxes : public test::FakePrompter {
 public:
  void ShowMessage(QWidget* parent, const QString& text, const QString& title, BoxIcon icon) override {
    FakePrompter::ShowMessage(parent, text, title, icon);
    if (form != nullptr) logs.push_back(FindControl<QPlainTextEdit>(*form, Control::Log)->toPlainText());
    QEventLoop box;
    QTimer::singleShot(0, &box, [this, &box] {
      if (whileOpen) whileOpen();
      box.quit();
    });
    box.exec();
  }
  const MainWindow* form = nullptr;
  std::function<void()> whileOpen;
  std::vector<QString> logs;  // the log as each box showed
};

// The window starts in its own directory, which its directory list shows: the split writes there.
struct InDirectory {
  InDirectory() { std::filesystem::current_path(dir.path()); }
  ~InDirectory() { std::filesystem::current_path(previous); }
  std::filesystem::path previous = std::filesystem::current_path();
  test::TempDir dir;
};

class HeldBoxesWindowTest : public testing::Test, protected InDirectory {
 protected:
  HeldBoxesWindowTest() {
    form.show();
    test::WriteFile(source, test::RecipeWave({{test::Tone(3000)}}));
    prompter.answers = {QString::fromStdString(source)};
    FindControl<QPushButton>(form, Control::OpenSource)->click();
    prompter.form = &form;
  }

  void SetRow(int row, const std::string& start, const std::string& end, const std::string& title) {
    const std::string cells[] = {std::to_string(row + 1), "WRITE", start, end, title};
    for (int col = 0; col < 5; ++col) form.toolkit().SetCellText(col, row, cells[col]);
  }
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (IsTemporaryName(name)) names.push_back(name);
    }
    return names;
  }

  ModalBoxes prompter;
  MainWindow form{prompter, ModeRequest::Extended};
  const std::string source = dir.File("source.wav");
};

// The session's end closes every window itself, a modal box open or not (and "終了" stands for
// any other way the close may come): the window goes at once, without waiting for the box, whose
// work has nothing more to show.
enum class Close { Frame, QuitButton };

class ClosedWhileABoxIsOpenTest : public HeldBoxesWindowTest, public testing::WithParamInterface<Close> {};

TEST_P(ClosedWhileABoxIsOpenTest, TheWindowGoesWithoutWaitingForTheBox) {
  SetRow(0, "0", "1000", "a");
  SetRow(1, "1000", "2000", ".");  // cannot be opened: a box
  SetRow(2, "2000", "3000", "c");
  bool closed = false;
  prompter.whileOpen = [this, &closed] {
    prompter.whileOpen = nullptr;
    if (GetParam() == Close::Frame) {
      form.close();
    } else {
      FindControl<QPushButton>(form, Control::Quit)->click();
    }
    closed = true;
  };
  FindControl<QPushButton>(form, Control::Split)->click();
  while (!closed) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(form.longWork().running());
  EXPECT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "a.wav"));
}

INSTANTIATE_TEST_SUITE_P(EachWay, ClosedWhileABoxIsOpenTest, testing::Values(Close::Frame, Close::QuitButton),
                         [](const testing::TestParamInfo<Close>& info) {
                           return std::string(info.param == Close::Frame ? "Frame" : "QuitButton");
                         });

// The box holds back what the run shows, not the user's cancel: a cancel given while it is open
// stops the row the worker is writing, whose file is not made, and the run says so after the box.
TEST_F(HeldBoxesWindowTest, ACancelGivenWhileABoxIsOpenStopsTheWorkBehindIt) {
  SetRow(0, "0", "1000", "a");
  SetRow(1, "1000", "2000", ".");
  SetRow(2, "2000", "3000", "c");
  constexpr std::int64_t kRowBytes = 176400;  // a second of the 44.1 kHz stereo 16-bit source
  RunProgress& progress = form.longWork().progress();
  // Row "c" is held in its write until the cancel comes, as by a slow disk.
  progress.afterEachReport = [&progress] {
    while (progress.done() > kRowBytes && !progress.StopRequested()) std::this_thread::yield();
  };
  prompter.whileOpen = [this] { form.findChild<QPushButton*>("CancelButton")->click(); };
  FindControl<QPushButton>(form, Control::Split)->click();
  form.longWork().Wait();
  progress.afterEachReport = nullptr;

  ASSERT_EQ(prompter.boxes.size(), 1u);
  const QString log = FindControl<QPlainTextEdit>(form, Control::Log)->toPlainText();
  EXPECT_FALSE(prompter.logs[0].contains("+Cancelled"));
  EXPECT_TRUE(log.contains(QString::fromStdString(CancelledWhileWriting((dir.path() / "c.wav").string())))) << log.toStdString();
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "a.wav"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "c.wav"));
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

// Every row of a full table raises its box at once, the work runs ahead of them all: the boxes
// show one after another in the rows' order, each after the lines of the rows before it, the
// window's own timer goes on ticking between them, and the work lands once, after the last.
TEST_F(HeldBoxesWindowTest, AFullTableOfBoxesShowsThemInOrderWhileTheWindowGoesOn) {
  constexpr int kRows = 100;
  for (int row = 0; row < kRows; ++row) SetRow(row, std::to_string(row * 10), std::to_string(row * 10 + 10), "r" + std::to_string(row) + "/");
  int ticks = 0;
  QTimer tick;
  tick.setInterval(0);
  QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
  std::vector<int> ticksAtBoxes;
  prompter.whileOpen = [&ticks, &ticksAtBoxes] { ticksAtBoxes.push_back(ticks); };
  int finished = 0;
  QObject::connect(&form.longWork(), &LongWork::Finished, [&finished] { ++finished; });
  tick.start();
  FindControl<QPushButton>(form, Control::Split)->click();
  form.longWork().Wait();

  ASSERT_EQ(prompter.boxes.size(), static_cast<std::size_t>(kRows));
  for (int row = 0; row < kRows; ++row) {
    const std::string& text = prompter.boxes[static_cast<std::size_t>(row)].text;
    EXPECT_EQ(text.rfind(std::string(msg::kSegmentCannotOpen), 0), 0u) << text;
    EXPECT_NE(text.find("row " + std::to_string(row + 1) + " \""), std::string::npos) << text;
    if (row > 0) {
      EXPECT_TRUE(prompter.logs[static_cast<std::size_t>(row)].startsWith(prompter.logs[static_cast<std::size_t>(row - 1)]));
      EXPECT_GT(ticksAtBoxes[static_cast<std::size_t>(row)], ticksAtBoxes[static_cast<std::size_t>(row - 1)]);
    }
  }
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(FindControl<QPushButton>(form, Control::Split)->isVisible());
  EXPECT_TRUE(FindControl<QPushButton>(form, Control::Split)->isEnabled());
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

// A cell that is no number ends the run with the event guard's box, raised on the worker after
// a row's box was posted: it shows after that box, and the run lands after both, the split's
// button back.
TEST_F(HeldBoxesWindowTest, AnErrorRaisedBehindAHeldBoxShowsAfterItAndTheRunEnds) {
  SetRow(0, "0", "1000", ".");
  SetRow(1, "abc", "2000", "b");
  SetRow(2, "2000", "3000", "c");
  FindControl<QPushButton>(form, Control::Split)->click();
  form.longWork().Wait();

  ASSERT_EQ(prompter.boxes.size(), 2u);
  EXPECT_EQ(prompter.boxes[0].text.rfind(std::string(msg::kSegmentCannotOpen), 0), 0u) << prompter.boxes[0].text;
  EXPECT_EQ(prompter.boxes[1].text, "'abc' は整数ではありません.");
  EXPECT_EQ(prompter.boxes[1].icon, BoxIcon::Error);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "b.wav"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "c.wav"));
  EXPECT_TRUE(FindControl<QPushButton>(form, Control::Split)->isVisible());
  EXPECT_FALSE(form.longWork().running());
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

// SIGTERM while a split's box is open and its worker, gone on past the box, is held in a later
// row's write: the process ends by the signal and the row's temporary file goes with it; the row
// written before the box stands.
TEST(HeldBoxSignalTest, SigtermWithABoxOpenAndAWriteHeldLeavesNoTemporary) {
  test::TempDir dir;
  const std::string source = dir.File("source.wav");
  test::WriteFile(source, test::RecipeWave({{test::Tone(3000)}}));
  const std::filesystem::path out = dir.path() / "out";
  std::filesystem::create_directory(out);
  const std::string ready = dir.File("ready");
  const std::string script = "cd " + test::Quote(out.string()) + " && XDG_STATE_HOME=" + test::Quote(dir.File("state")) +
                             " " + test::Quote(KOLBRANE7_HELD_BOX_CHILD) + " " + test::Quote(source) + " > " +
                             test::Quote(ready) + " & child=$!; until grep -q ready " + test::Quote(ready) +
                             "; do kill -0 $child || exit 3; sleep 0.02; done; ls -A " + test::Quote(out.string()) +
                             "; kill -TERM $child; wait $child; echo $?";
  const test::Shell ended = test::Sh(script);

  std::istringstream lines(ended.out);
  std::vector<std::string> before;
  for (std::string line; std::getline(lines, line);) before.push_back(line);
  ASSERT_FALSE(before.empty()) << ended.out;
  EXPECT_EQ(before.back(), "143");  // ended by SIGTERM
  before.pop_back();
  EXPECT_EQ(std::count_if(before.begin(), before.end(), [](const std::string& name) { return IsTemporaryName(name); }), 1)
      << ended.out;
  std::vector<std::string> after;
  for (const auto& entry : std::filesystem::directory_iterator(out)) after.push_back(entry.path().filename().string());
  EXPECT_EQ(after, std::vector<std::string>{"a.wav"});
}

}  // namespace
}  // namespace k7
