// A 100-row fill of the window's table (goal: no slower than the grid written directly): a list
// load, a detection's proposals and a clear, each through the window's handlers, offscreen.
#include <QApplication>
#include <QPushButton>
#include <chrono>
#include <fstream>
#include <iostream>

#include "BenchSupport.h"
#include "BenchWindow.h"
#include "analysis/SilenceDetector.h"
#include "session/TableFills.h"
#include "ui/ControlWidget.h"

namespace {

// Runs the work 20 times and keeps the shortest time in milliseconds, so a round slowed by other
// load on the machine doesn't count. The 1e9 start only has to exceed the first round.
template <typename Work>
double BestMs(Work work) {
  double best = 1e9;
  for (int round = 0; round < 20; ++round) {
    const auto start = std::chrono::steady_clock::now();
    work();
    // Inside the timed span, so events the fill leaves queued, such as repaints, are charged to it
    // and not to the next round.
    QApplication::processEvents();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the QApplication, whose constructor picks the platform plugin.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  k7::bench::BenchWindow window;
  k7::test::TempDir& dir = window.dir;
  k7::bench::QuietPrompter& prompter = window.prompter;
  k7::MainWindow& form = *window.form;
  const std::string source = dir.File("source.wav");
  k7::bench::WriteLargeWave(source, 16ull << 20);
  prompter.answer = QString::fromStdString(source);
  k7::FindControl<QPushButton>(form, k7::Control::OpenSource)->click();

  const std::string list = dir.File("rows.txt");
  {
    // The inner scope closes the stream, so the whole list is on disk before the first load reads
    // it.
    std::ofstream out(list, std::ios::binary);
    for (int row = 0; row < 100; ++row) {
      // Row 1 gives "2 WRITE 1000 1900 track1".
      out << row + 1 << " WRITE " << row * 1000 << " " << row * 1000 + 900 << " track" << row << "\r\n";
    }
  }
  k7::SilenceReport report;
  report.FrameCount = 100 * 44100;
  // In frames: row 2 runs from 88200 to 128200, and the last ends at 4405900, inside the 4410000
  // of FrameCount.
  for (int row = 0; row < 100; ++row) report.Segments.push_back({{row * 44100, row * 44100 + 40000}, {row * 44100, row * 44100 + 40000}});

  k7::TableToolkit& table = form.table();
  const double load = BestMs([&] {
    // Each round has to start from an empty table, so the clear is timed too.
    k7::ClearSegmentTable(form.state(), table);
    k7::LoadMarksFile(form.state(), table, table.model(), list);
  });
  const double detection = BestMs([&] {
    k7::ClearSegmentTable(form.state(), table);
    k7::FillProposedRows(form.state(), table, table.model(), {}, report, 44100);
  });
  std::cout << "100-row fill: a list load and a clear " << load << " ms, a detection's proposals and a clear "
            << detection << " ms (best of 20)\n";
  return 0;
}
