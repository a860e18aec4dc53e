// Long work reads its plan, never the window: a split writes its files while the window's
// thread takes no event at all.

#include <gtest/gtest.h>

#include <QPushButton>
#include <chrono>
#include <filesystem>
#include <thread>

#include "support/SoundRecipe.h"
#include "support/WaveFixture.h"
#include "ui/ControlWidget.h"
#include "ui/FakePrompter.h"
#include "ui/LongWork.h"
#include "ui/MainWindow.h"

namespace k7 {
namespace {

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
