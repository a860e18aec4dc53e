// What the window system shows as the title of a message box: run on an X server of its own
// (xvfb-run), read back with xprop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include "ui/Prompter.h"

namespace k7 {
namespace {

QString TitleShownFor(const QString& title) {
  QString shown;
  QTimer poll;
  // ShowMessage holds up this function while the box is open, so the title is read from a timer
  // that fires meanwhile. A tick before the box is visible does nothing, and the next comes 100 ms
  // later. Closing the box lets ShowMessage return.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr || !box->isVisible()) return;
    poll.stop();
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(box->winId()), "_NET_WM_NAME"});
    xprop.waitForFinished();
    shown = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    box->close();
  });
  poll.start(100);
  ModalPrompter().ShowMessage(nullptr, "'x' は整数ではありません.", title, BoxIcon::Error);
  return shown;
}

TEST(BoxTitle, TheEmptyApplicationTitleShowsNoProgramName) {
  const QString shown = TitleShownFor("");
  // If xprop fails its output is empty, and the check for the program name below would pass
  // without having tested anything.
  EXPECT_TRUE(shown.startsWith("_NET_WM_NAME")) << shown.toStdString();
  EXPECT_FALSE(shown.contains(QCoreApplication::applicationName())) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("= \" \"")) << shown.toStdString();
}

TEST(BoxTitle, AGivenTitleIsShownAsItIs) {
  EXPECT_TRUE(TitleShownFor("ErrorMessage").endsWith("= \"ErrorMessage\""));
}

}  // namespace
}  // namespace k7

int main(int argc, char** argv) {
  // Must be set before QApplication is constructed, which picks the platform then; xprop needs
  // winId to be an X window id.
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication application(argc, argv);
  QApplication::setApplicationDisplayName(QString());
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
