/*
 * Checks the settings of the window's save dialog, where the dialogs' history is kept, and the
 * language of Qt's own texts. The first two tests build a MainWindow inside a temporary directory
 * and go back to the previous one only after the window is destroyed. The settings test counts on
 * HOME and the XDG variables having been redirected before the QApplication was made.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <filesystem>

#include "support/WaveFixture.h"
#include "ui/FakePrompter.h"
#include "ui/QtTranslation.h"
#include "ui/MainWindow.h"

namespace k7 {
namespace {

TEST(QtDialogs, TheJoinsSaveDialogLeavesExistingFilesToTheJoin) {
  const std::filesystem::path previous = std::filesystem::current_path();
  test::TempDir dir;
  std::filesystem::current_path(dir.path());
  test::FakePrompter prompter;
  {
    MainWindow form(prompter);
    const auto* save = form.findChild<QFileDialog*>("SaveDialog1");
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(save->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_TRUE(save->testOption(QFileDialog::DontUseNativeDialog));
  }
  std::filesystem::current_path(previous);
}

// The dialogs keep their history in Qt's settings when they go: the tests' go to the run's own
// directory (tests/ui/PrivateConfiguration.h), not into the user's.
TEST(QtDialogs, TheDialogsHistoryGoesToTheRunsOwnSettings) {
  const std::filesystem::path previous = std::filesystem::current_path();
  test::TempDir dir;
  std::filesystem::current_path(dir.path());
  test::FakePrompter prompter;
  // No dialog has to be opened: building the window and destroying it at once is enough for the
  // history to be written.
  std::make_unique<MainWindow>(prompter).reset();
  std::filesystem::current_path(previous);

  const QString settings = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  EXPECT_TRUE(QFileInfo(settings + "/QtProject.conf").isFile());
  // The password database gives the user's real home whatever HOME says, so the redirected
  // variable cannot make this comparison agree with itself.
  const QString userHome = QString::fromLocal8Bit(getpwuid(getuid())->pw_dir);
  EXPECT_FALSE(settings.startsWith(userHome + "/")) << settings.toStdString();
}

TEST(QtDialogs, QtsOwnTextsSpeakJapaneseWhileTheTranslationIsInstalled) {
  // translate() returns its source text when no installed translator has the string, so an
  // unchanged "Look in:" means untranslated. The lambda looks it up anew at each call.
  const auto english = [] { return QCoreApplication::translate("QFileDialog", "Look in:"); };
  ASSERT_EQ(english(), "Look in:");
  {
    const auto translation = InstallQtTranslation();
    ASSERT_NE(translation, nullptr) << "Debian's Qt 6 translations (qt6-translations-l10n) are missing";
    EXPECT_NE(english(), "Look in:");
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
  }
  EXPECT_EQ(english(), "Look in:");
}

}  // namespace
}  // namespace k7
