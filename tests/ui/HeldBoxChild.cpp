// A window whose split has raised a box and gone on past it, and is now held in the write of a
// later row, as by a slow disk: it says "ready" once the box is open and the row's temporary file
// stands, and runs until a signal ends it. The window program at its most exposed, for the test
// that ends it with SIGTERM. Its working directory takes the split's files.
#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "core/ProcessSetup.h"
#include "ui/ControlWidget.h"
#include "ui/FakePrompter.h"
#include "ui/LongWork.h"
#include "ui/MainWindow.h"

namespace {

std::atomic<bool> heldInWrite{false};

// A box stays open until the process ends; once the worker is held too, it says "ready".
class OpenBoxes : public k7::test::FakePrompter {
 public:
  void ShowMessage(QWidget*, const QString&, const QString&, k7::BoxIcon) override {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&poll] {
      if (!heldInWrite) return;
      poll.stop();
      std::puts("ready");
      std::fflush(stdout);
    });
    poll.start(10);
    QEventLoop box;
    box.exec();
  }
};

}  // namespace

int main(int argc, char** argv) {
  k7::PrepareProcess();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  if (argc != 2) return 2;
  OpenBoxes prompter;
  k7::MainWindow window(prompter, k7::ModeRequest::Extended);
  window.show();
  window.toolkit().ChooseInNextOpenDialog(argv[1]);
  k7::FindControl<QPushButton>(window, k7::Control::OpenSource)->click();
  const char* rows[][5] = {{"1", "WRITE", "0", "1000", "a"}, {"2", "WRITE", "1000", "2000", "."},
                           {"3", "WRITE", "1000", "3000", "c"}};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 5; ++col) window.toolkit().SetCellText(col, row, rows[row][col]);
  }
  constexpr std::int64_t kRowBytes = 176400;  // row "a": a second of 44.1 kHz stereo 16-bit
  k7::RunProgress& progress = window.longWork().progress();
  progress.afterEachReport = [&progress] {
    if (progress.done() <= kRowBytes) return;
    heldInWrite = true;
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  };
  k7::FindControl<QPushButton>(window, k7::Control::Split)->click();
  return QApplication::exec();
}
