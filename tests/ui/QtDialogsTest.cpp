/*
 * Checks the options of the window's save dialog, and that Qt's built-in texts change while the
 * object from InstallQtTranslation lives and revert once it is destroyed.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileDialog>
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
    // The inner scope destroys the window before the working directory moves back and the
    // temporary directory goes.
    MainWindow form(prompter);
    const auto* save = form.findChild<QFileDialog*>("SaveDialog1");
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(save->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_TRUE(save->testOption(QFileDialog::DontUseNativeDialog));
  }
  std::filesystem::current_path(previous);
}

TEST(QtDialogs, QtsOwnTextsSpeakJapaneseWhileTheTranslationIsInstalled) {
  // A lambda, so that each call looks the text up again with the translators installed at that
  // moment.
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
