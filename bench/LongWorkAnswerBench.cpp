// How long the window's thread goes without an event of its own while long work floods it with
// lines (goal: a few milliseconds, not the length of the work): a join of a thousand short files
// through the window, offscreen, with a timer that asks for a turn every millisecond.
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <iostream>
#include <string>

#include "BenchSupport.h"
#include "BenchWindow.h"
#include "session/Joining.h"
#include "support/SoundRecipe.h"
#include "ui/ControlWidget.h"
#include "ui/LongWork.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  k7::bench::BenchWindow window;
  k7::test::TempDir& dir = window.dir;
  k7::bench::QuietPrompter& prompter = window.prompter;
  k7::MainWindow& form = *window.form;
  constexpr int kFiles = 1000;
  const std::string input = dir.File("input.wav");
  k7::test::WriteFile(input, k7::test::RecipeWave({{k7::test::Tone(10)}}));
  for (int file = 0; file < kFiles; ++file) k7::AddJoinFile(form.state(), form.table(), input);

  qint64 longestMs = 0;
  QElapsedTimer sinceTick;
  QTimer tick;
  tick.setInterval(1);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    longestMs = std::max(longestMs, sinceTick.restart());
  });
  prompter.answer = QString::fromStdString(dir.File("joined.wav"));
  const double seconds = k7::bench::Seconds([&] {
    sinceTick.start();
    tick.start();
    k7::FindControl<QPushButton>(form, k7::Control::WriteJoined)->click();
    form.longWork().Wait();
    tick.stop();
  });
  std::cout << "a join of " << kFiles << " short files through the window: " << seconds * 1000.0
            << " ms; the longest the window's thread went without a tick: " << longestMs << " ms\n";
  return 0;
}
