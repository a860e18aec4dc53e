// The window's tests need a QApplication; they run offscreen, and keep the tables the window
// journals in a state directory of their own, never the user's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QTemporaryDir state;
  qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
