/*
 * Tests opening a source file named on the command line, against a real window whose message boxes
 * and file dialogs are replaced by FakePrompter, so no test waits for a user. Each test gets a
 * temporary working directory holding one wave file, calls StartWith to show the window and pass
 * it the argument, then checks the recorded boxes, the log and the window's state.
 */
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>

#include "core/Messages.h"
#include "support/WaveFixture.h"
#include "ui/ControlWidget.h"
#include "ui/CommandLineSource.h"
#include "ui/FakePrompter.h"
#include "ui/MainWindow.h"

namespace k7 {
namespace {

using test::Box;

// The window as the program starts it with a file on its command line, in the normal mode.
class CommandLineSourceTest : public testing::Test {
 protected:
  CommandLineSourceTest() {
    std::filesystem::current_path(dir.path());
    test::WaveRecipe recipe;
    // 44100 frames of 4 bytes make one second in the recipe's default format, which is the player
    // length of 1000 expected below.
    recipe.data = test::CountingData(44100 * 4);
    test::WriteFile(dir.File("take 1.wav"), test::BuildWave(recipe));
  }
  // The window goes first, while the prompter it was given still exists; the working directory
  // then moves back before TempDir deletes the one in use.
  ~CommandLineSourceTest() override {
    form.reset();
    std::filesystem::current_path(previous);
  }
  void StartWith(const QString& argument) {
    form = std::make_unique<MainWindow>(user);
    form->show();
    OpenFromCommandLine(*form, argument);
  }
  QStringList Log() const { return FindControl<QPlainTextEdit>(*form, Control::Log)->toPlainText().split('\n'); }

  // Initialised before the constructor's body runs, so it holds the directory from before the
  // change.
  std::filesystem::path previous = std::filesystem::current_path();
  test::TempDir dir;
  test::FakePrompter user;
  std::unique_ptr<MainWindow> form;
};

const Box kDisclaimer{std::string(msg::kDisclaimer), std::string(msg::kDisclaimerTitle), BoxIcon::None};

TEST_F(CommandLineSourceTest, OpensTheFileAfterTheDisclaimerWithoutShowingTheDialog) {
  StartWith("take 1.wav");  // relative to the working directory, as a shell passes it

  EXPECT_EQ(user.boxes, std::vector<Box>{kDisclaimer});
  EXPECT_TRUE(user.dialogs.empty());
  const QStringList log = Log();
  ASSERT_EQ(log.size(), 15);  // "+Start", "+File Open" and the 13 header lines
  EXPECT_EQ(log[1], "+File Open");
  // The last header line is the size of the sample data in bytes, 176400.
  EXPECT_EQ(log[14], QString::number(44100 * 4));
  EXPECT_TRUE(form->state().SourceLoaded);
  EXPECT_EQ(form->player().Length(), 1000);
  EXPECT_TRUE(FindControl<QPushButton>(*form, Control::Split)->isEnabled());
  // The list file and later dialogs go by the absolute name, as after a choice in the dialog.
  EXPECT_EQ(form->toolkit().OpenDialogFileName(), dir.File("take 1.wav"));
  auto* dialog = form->findChild<QFileDialog*>("OpenDialog1");
  EXPECT_EQ(dialog->directory().absolutePath(), QString::fromStdString(dir.path().string()));
}

TEST_F(CommandLineSourceTest, TheButtonAsksTheUserAgainAfterwards) {
  StartWith(QString::fromStdString(dir.File("take 1.wav")));
  // An empty answer cancels the dialog, so the file already open isn't replaced.
  user.answers = {QString()};
  FindControl<QPushButton>(*form, Control::OpenSource)->click();

  // Exactly one entry shows that the start ran no dialog and the click ran one.
  EXPECT_EQ(user.dialogs, std::vector<std::string>{"OpenDialog1"});
  // The first opening ended its log with header lines, so this last line comes from the click, and
  // the cancelled dialog added nothing after it.
  EXPECT_EQ(Log().last(), "+File Open");
}

TEST_F(CommandLineSourceTest, AFileThatCannotBeOpenedGetsTheButtonsBox) {
  StartWith("missing.wav");

  // The argument was relative, but the box names the file by its absolute path; the disclaimer
  // still comes first.
  EXPECT_EQ(user.boxes,
            (std::vector<Box>{kDisclaimer, {std::string(msg::kCannotOpenWave) + "\n" + dir.File("missing.wav") +
                                                ": No such file or directory",
                                            std::string(msg::kErrorTitle), BoxIcon::None}}));
  EXPECT_FALSE(form->state().SourceLoaded);
  EXPECT_FALSE(FindControl<QPushButton>(*form, Control::Split)->isEnabled());
}

}  // namespace
}  // namespace k7
