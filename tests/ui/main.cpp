// The window's tests need a QApplication; they run offscreen, and keep the tables the window
// journals in a state directory of their own, never the user's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "ui/PrivateConfiguration.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const k7::test::PrivateConfiguration configuration;
  QApplication application(argc, argv);
  const QTemporaryDir state;
  qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
