#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "ui/Prompter.h"

namespace k7 {
namespace {

// What the window system is given while a box is up: its title, and the program's name that
// it shows in place of an empty title.
struct Shown {
  QString title;
  QString programName;
};

Shown ShowAndClose(const QString& title) {
  Shown shown;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    shown = {box->windowTitle(), QCoreApplication::applicationName()};
    box->accept();
  });
  ModalPrompter().ShowMessage(nullptr, "'x' は整数ではありません.", title, BoxIcon::Error);
  return shown;
}

TEST(ModalPrompter, AnErrorBoxWithTheEmptyApplicationTitleShowsNoProgramName) {
  QCoreApplication::setApplicationName("kolbrane7");
  const Shown shown = ShowAndClose("");
  EXPECT_EQ(shown.title, "");
  EXPECT_EQ(shown.programName, "");
  EXPECT_EQ(QCoreApplication::applicationName(), "kolbrane7");  // given back afterwards
}

TEST(ModalPrompter, ABoxWithATitleLeavesTheProgramNameAlone) {
  QCoreApplication::setApplicationName("kolbrane7");
  const Shown shown = ShowAndClose("ErrorMessage");
  EXPECT_EQ(shown.title, "ErrorMessage");
  EXPECT_EQ(shown.programName, "kolbrane7");
}

}  // namespace
}  // namespace k7
