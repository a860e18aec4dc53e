// Long work reads its plan, never the window, and shows what it does without waiting for the
// window: a split writes its files, past a box, and a join writes its output while the window's
// thread takes no event at all.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/Messages.h"
#include "support/SoundRecipe.h"
#include "support/WaveFixture.h"
#include "ui/ControlWidget.h"
#include "ui/FakePrompter.h"
#include "ui/LongWork.h"
#include "ui/MainWindow.h"

namespace k7 {
namespace {

// Waits on this thread, taking no event, until `path` stands whole (outputs are renamed into
// place): true when it does. A worker that waited for the window would never write it.
bool WrittenWithoutEvents(const std::filesystem::path& path) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return std::filesystem::exists(path);
}

QString LogText(const MainWindow& form) { return FindControl<QPlainTextEdit>(form, Control::Log)->toPlainText(); }

// Records the log as it stands when each box shows.
class LogAtBoxes : public test::FakePrompter {
 public:
  void ShowMessage(QWidget* parent, const QString& text, const QString& title, BoxIcon icon) override {
    FakePrompter::ShowMessage(parent, text, title, icon);
    if (form != nullptr) logs.push_back(LogText(*form));
  }
  const MainWindow* form = nullptr;
  std::vector<QString> logs;
};

class HeldWindowTest : public testing::Test {
 protected:
  HeldWindowTest() { std::filesystem::current_path(dir.path()); }
  ~HeldWindowTest() override { std::filesystem::current_path(previous); }
  void Click(MainWindow& form, Control button) { FindControl<QPushButton>(form, button)->click(); }

  std::filesystem::path previous = std::filesystem::current_path();
  test::TempDir dir;
  LogAtBoxes prompter;
};

// The row titled "." raises a box; the row after it is written while the box has not been
// shown, and the box shows after the lines the run logged before it, the later ones after it.
TEST_F(HeldWindowTest, ASplitGoesPastItsBoxWhileTheWindowsThreadIsHeld) {
  MainWindow form(prompter, ModeRequest::Extended);
  const std::string source = dir.File("source.wav");
  test::WriteFile(source, test::RecipeWave({{test::Tone(3000)}}));
  prompter.answers = {QString::fromStdString(source)};
  Click(form, Control::OpenSource);
  const char* rows[][5] = {{"1", "WRITE", "0", "1000", "a"}, {"2", "WRITE", "1000", "2000", "."},
                           {"3", "WRITE", "2000", "3000", "c"}};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 5; ++col) form.toolkit().SetCellText(col, row, rows[row][col]);
  }
  const std::filesystem::path out = form.toolkit().ShownDirectory();
  prompter.form = &form;
  const QString before = LogText(form);
  Click(form, Control::Split);
  EXPECT_TRUE(WrittenWithoutEvents(out / "c.wav"));
  EXPECT_TRUE(prompter.boxes.empty());
  form.longWork().Wait();

  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].text.rfind(std::string(msg::kSegmentCannotOpen), 0), 0u) << prompter.boxes[0].text;
  const QString log = LogText(form);
  ASSERT_EQ(prompter.logs.size(), 1u);
  EXPECT_TRUE(log.startsWith(prompter.logs[0]));
  EXPECT_TRUE(prompter.logs[0].startsWith(before));
  EXPECT_TRUE(prompter.logs[0].contains("a.wav")) << prompter.logs[0].toStdString();
  EXPECT_FALSE(prompter.logs[0].contains("c.wav")) << prompter.logs[0].toStdString();
  EXPECT_TRUE(log.mid(static_cast<int>(prompter.logs[0].size())).contains("c.wav"));
  EXPECT_TRUE(std::filesystem::exists(out / "a.wav"));
}

// The save dialog runs on the window's thread before the join starts; the write then needs
// nothing of it. A cancelled dialog starts no work.
TEST_F(HeldWindowTest, AJoinAsksItsDialogFirstAndWritesWhileTheWindowsThreadIsHeld) {
  MainWindow form(prompter, ModeRequest::Extended);
  const std::string input = dir.File("input.wav");
  test::WriteFile(input, test::RecipeWave({{test::Tone(1000)}}));
  const std::string output = dir.File("joined.wav");
  prompter.answers = {QString::fromStdString(input), QString::fromStdString(input), ""};
  Click(form, Control::AddJoinFile);
  Click(form, Control::AddJoinFile);
  const qsizetype linesBefore = LogText(form).split('\n').size();
  Click(form, Control::WriteJoined);
  EXPECT_FALSE(form.longWork().running());
  EXPECT_EQ(LogText(form).split('\n').size(), linesBefore + 1);  // the name chosen last: none

  prompter.answers = {QString::fromStdString(output)};
  Click(form, Control::WriteJoined);
  EXPECT_EQ(prompter.dialogs, (std::vector<std::string>{"OpenDialog1", "OpenDialog1", "SaveDialog1", "SaveDialog1"}));
  EXPECT_TRUE(WrittenWithoutEvents(output));
  form.longWork().Wait();
  EXPECT_EQ(LogText(form).split('\n').last(), "^finished");
  EXPECT_EQ(test::ReadFile(output).size(), 44u + 2u * 176400u);
  EXPECT_TRUE(prompter.boxes.empty());
}

TEST(WorkPlanWindowTest, ASplitWritesItsRowsWhileTheWindowsThreadIsBusy) {
  const std::filesystem::path previous = std::filesystem::current_path();
  test::TempDir dir;
  std::filesystem::current_path(dir.path());
  test::FakePrompter prompter;
  {
    MainWindow form(prompter, ModeRequest::Extended);
    const std::string source = dir.File("source.wav");
    test::WriteFile(source, test::RecipeWave({{test::Tone(3000)}}));
    prompter.answers = {QString::fromStdString(source)};
    FindControl<QPushButton>(form, Control::OpenSource)->click();
    const char* rows[][5] = {{"1", "WRITE", "0", "1000", "a"}, {"2", "WRITE", "1000", "2500", "b"}};
    for (int row = 0; row < 2; ++row) {
      for (int col = 0; col < 5; ++col) form.toolkit().SetCellText(col, row, rows[row][col]);
    }
    const std::filesystem::path out = form.toolkit().ShownDirectory();
    FindControl<QPushButton>(form, Control::Split)->click();
    // No event is taken here until both files stand whole.
    bool written = false;
    for (int wait = 0; wait < 1000 && !written; ++wait) {
      written = std::filesystem::exists(out / "a.wav") && std::filesystem::exists(out / "b.wav");
      if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(written);
    form.longWork().Wait();
  }
  std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace k7
