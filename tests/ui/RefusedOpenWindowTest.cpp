// A file the open refuses (not a wave; a format the player refuses) leaves the window with the
// source it had: its rows, its name in the band, and its playing.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>

#include "support/SoundRecipe.h"
#include "support/WaveFixture.h"
#include "ui/ControlWidget.h"
#include "ui/FakePrompter.h"
#include "ui/MainWindow.h"

namespace k7 {
namespace {

// One file to refuse. The name serves both as the file's name in the test's directory and as the
// suffix of the test's name, so it has to keep to letters, digits and underscores.
struct RefusedFile {
  const char* name;
  test::Bytes bytes;
};

// The members are initialised before the constructor's body runs, so previous holds the old
// directory before it is changed. The destructor drops the window first and then goes back; dir is
// destroyed only after that, when it is no longer the working directory.
class RefusedOpenWindowTest : public testing::TestWithParam<RefusedFile> {
 protected:
  RefusedOpenWindowTest() {
    std::filesystem::current_path(dir.path());
    form = std::make_unique<MainWindow>(prompter, ModeRequest::Extended);
  }
  ~RefusedOpenWindowTest() override {
    form.reset();
    std::filesystem::current_path(previous);
  }
  // The path has to be queued before the click, because the prompter is asked for it while the
  // click is being handled.
  void Open(const std::string& path) {
    prompter.answers = {QString::fromStdString(path)};
    FindControl<QPushButton>(*form, Control::OpenSource)->click();
  }
  QString SourceName() const { return form->findChild<QLabel*>("SourceName")->toolTip(); }

  std::filesystem::path previous = std::filesystem::current_path();
  test::TempDir dir;
  test::FakePrompter prompter;
  std::unique_ptr<MainWindow> form;
};

TEST_P(RefusedOpenWindowTest, KeepsTheRowsTheSourceAndThePlaying) {
  const std::string first = dir.File("first.wav");
  test::WriteFile(first, test::RecipeWave({{test::Tone(3000)}}));
  Open(first);
  EXPECT_EQ(SourceName(), QString::fromStdString(first));
  const char* row[] = {"1", "WRITE", "0", "1200", "a"};
  // The cells are set through the toolkit and read back below both there and in rows(), so a
  // refusal that cleared just one of the two would show.
  for (int col = 0; col < 5; ++col) form->toolkit().SetCellText(col, 0, row[col]);
  FindControl<QPushButton>(*form, Control::Play)->click();
  // Stops here if nothing plays, since the check after the refusal would then prove nothing.
  ASSERT_EQ(form->player().Mode(), PlayerMode::Playing);

  const std::string refused = dir.File(GetParam().name);
  test::WriteFile(refused, GetParam().bytes);
  Open(refused);

  for (int col = 0; col < 5; ++col) {
    EXPECT_EQ(form->rows().Cell(col, 0), row[col]);
    EXPECT_EQ(form->toolkit().CellText(col, 0), row[col]);
  }
  EXPECT_EQ(form->state().Source->Path, first);
  EXPECT_EQ(SourceName(), QString::fromStdString(first));
  EXPECT_EQ(form->player().Mode(), PlayerMode::Playing);
  EXPECT_TRUE(FindControl<QPushButton>(*form, Control::MarkStart)->isEnabled());
}

test::Bytes PlayerRefuses() {
  test::WaveRecipe unknown;
  unknown.formatTag = 0x7777;  // a header we read but no decoder plays
  unknown.data = test::CountingData(400);
  return test::BuildWave(unknown);
}

INSTANTIATE_TEST_SUITE_P(Window, RefusedOpenWindowTest,
                         testing::Values(RefusedFile{"notAWave", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'}},
                                         RefusedFile{"playerRefuses", PlayerRefuses()}),
                         [](const testing::TestParamInfo<RefusedFile>& info) { return std::string(info.param.name); });

// Compares with the text from before the keys, not with an empty one, so whatever the window
// logged while it was built does not matter.
TEST(LogPaneTest, TakesNoTyping) {
  test::FakePrompter prompter;
  MainWindow form(prompter, ModeRequest::Extended);
  auto* log = FindControl<QPlainTextEdit>(form, Control::Log);
  const QString before = log->toPlainText();
  QTest::keyClicks(log, "typed");
  EXPECT_EQ(log->toPlainText(), before);
}

}  // namespace
}  // namespace k7
