// The window's tests need a QApplication; they run offscreen.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/PrivateConfiguration.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const k7::test::PrivateConfiguration configuration;
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
