#pragma once
// The window as a benchmark drives it: in the extended mode, its boxes and dialogs answered by a
// QuietPrompter, its kept tables in a directory of its own, shown. Made after the QApplication.

#include <QByteArray>
#include <memory>

#include "BenchSupport.h"
#include "QuietPrompter.h"
#include "ui/MainWindow.h"

namespace k7::bench {

class BenchWindow {
 public:
  BenchWindow() {
    // Set before the window reads it, so that no run keeps a table under the user's own state.
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(dir.File("state")));
    form = std::make_unique<MainWindow>(prompter, ModeRequest::Extended);
    form->show();
  }

  test::TempDir dir;
  QuietPrompter prompter;
  std::unique_ptr<MainWindow> form;
};

}  // namespace k7::bench
