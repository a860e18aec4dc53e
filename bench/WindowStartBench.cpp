// Window start to first paint (goal: under 300 ms), the band included, measured offscreen from
// the start of the process; and the first paint of the band after a source opens.
// window_start_bench DIR also saves the README's pictures of the window into DIR.
#include <QApplication>
#include <QPushButton>
#include <chrono>
#include <iostream>

#include "BenchSupport.h"
#include "QuietPrompter.h"
#include "WindowPictures.h"
#include "ui/ControlWidget.h"
#include "ui/WaveBand.h"
#include "ui/WaveView.h"
#include "ui/MainWindow.h"
#include "ui/WindowLanguage.h"

namespace {

// Set during static initialisation, before main runs, so building the QApplication counts towards
// the first paint.
const auto kProcessStart = std::chrono::steady_clock::now();

double MsSinceStart() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProcessStart).count();
}

// Notes when the watched object first gets a paint event. The filter runs before the widget
// handles that event, so `at` is the moment painting begins; a negative `at` means none yet, and
// later paints leave it alone.
class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && at < 0) at = MsSinceStart();
    // False lets the event go on to the widget, which still has to paint.
    return false;
  }
  double at = -1;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // As the program does: the pictures of each language come from one build.
  const k7::InstalledLanguage language(k7::LanguageOfEnvironment());
  k7::test::TempDir dir;
  k7::bench::QuietPrompter prompter;
  FirstPaint windowPainted;
  k7::MainWindow form(prompter);
  form.installEventFilter(&windowPainted);
  form.show();
  while (windowPainted.at < 0) QApplication::processEvents();
  std::cout << "window start to first paint: " << windowPainted.at << " ms (goal: under 300 ms)\n";

  const std::string source = dir.File("source.wav");
  k7::bench::WriteLargeWave(source, 256ull << 20);
  k7::bench::WarmCache(source);
  prompter.answer = QString::fromStdString(source);
  FirstPaint bandPainted;
  form.waveBand()->view()->installEventFilter(&bandPainted);
  const double opened = MsSinceStart();
  k7::FindControl<QPushButton>(form, k7::Control::OpenSource)->click();
  bandPainted.at = -1;
  while (bandPainted.at < 0) QApplication::processEvents();
  const double clickReturned = MsSinceStart();
  while (!form.waveBand()->view()->SummaryEnded()) QApplication::processEvents();
  std::cout << "opening a 256 MiB source: the window free again after " << clickReturned - opened
            << " ms, the band painted after " << bandPainted.at - opened << " ms, the summary complete after "
            << MsSinceStart() - opened << " ms\n";
  if (argc > 1 && !k7::bench::SaveWindowPictures(QString::fromLocal8Bit(argv[1]))) {
    std::cerr << "cannot save the pictures into " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
