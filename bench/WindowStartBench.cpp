// Window start to first paint (goal: under 300 ms), the band included, measured offscreen from
// the start of the process; and the first paint of the band after a source opens.
// window_start_bench PNG also saves a picture of the window with a few marked segments.
#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTableWidget>
#include <chrono>
#include <cmath>
#include <iostream>

#include "BenchSupport.h"
#include "ui/Prompter.h"
#include "ui/WaveBand.h"
#include "ui/WaveView.h"
#include "ui/sin_kakikae.h"

namespace {

const auto kProcessStart = std::chrono::steady_clock::now();

double MsSinceStart() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProcessStart).count();
}

class QuietPrompter : public k7::Prompter {
 public:
  void ShowMessage(QWidget*, const QString&, const QString&, k7::BoxIcon) override {}
  QString RunFileDialog(QFileDialog&) override { return answer; }
  bool AskYesNo(QWidget*, const QString&, const QString&) override { return true; }
  QString answer;
};

class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && at < 0) at = MsSinceStart();
    return false;
  }
  double at = -1;
};

// Twenty seconds of phrases: tones swelling and fading with pauses between them.
k7::test::Bytes Phrases() {
  constexpr int kRate = 44100;
  k7::test::Bytes data;
  for (int frame = 0; frame < kRate * 20; ++frame) {
    const double t = static_cast<double>(frame) / kRate;
    const double phrase = std::fmod(t, 4.0);
    const double level = phrase < 3.0 ? std::sin(M_PI * phrase / 3.0) * (0.4 + 0.5 * std::fabs(std::sin(t * 7))) : 0.01;
    for (int channel = 0; channel < 2; ++channel) {
      const double wave = std::sin(2 * M_PI * (220 + 110 * channel) * t) * level;
      const auto sample = static_cast<std::int16_t>(wave * 32000);
      data.push_back(static_cast<std::uint8_t>(sample));
      data.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(sample) >> 8));
    }
  }
  return data;
}

void SaveScreenshot(k7::TForm1& form, QuietPrompter& prompter, const k7::test::TempDir& dir, const QString& png) {
  k7::test::WaveSpec recipe;
  recipe.data = Phrases();
  const std::string path = dir.File("phrases.wav");
  k7::test::WriteFile(path, k7::test::BuildWave(recipe));
  prompter.answer = QString::fromStdString(path);
  form.findChild<QPushButton*>("Button2")->click();
  auto* grid = form.findChild<QTableWidget*>("StringGrid1");
  const char* rows[][4] = {{"WRITE", "0", "3100", "intro"},   {"WRITE", "4000", "7000", "verse"},
                           {"ignore", "7000", "8000", "3"},    {"WRITE", "8000", "11050", "chorus"},
                           {"", "12000", "", ""}};
  for (int row = 0; row < 5; ++row) {
    for (int col = 0; col < 4; ++col) grid->setItem(row, col + 1, new QTableWidgetItem(rows[row][col]));
  }
  form.state().MarkRow = 4;
  form.player().Seek(13500);
  while (!form.waveBand()->view()->SummaryEnded()) QApplication::processEvents();
  QApplication::processEvents();
  form.grab().save(png);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  k7::test::TempDir dir;
  QuietPrompter prompter;
  FirstPaint windowPainted;
  k7::TForm1 form(prompter);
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
  form.findChild<QPushButton*>("Button2")->click();
  bandPainted.at = -1;
  while (bandPainted.at < 0) QApplication::processEvents();
  const double clickReturned = MsSinceStart();
  while (!form.waveBand()->view()->SummaryEnded()) QApplication::processEvents();
  std::cout << "opening a 256 MiB source: the window free again after " << clickReturned - opened
            << " ms, the band painted after " << bandPainted.at - opened << " ms, the summary complete after "
            << MsSinceStart() - opened << " ms\n";
  if (argc > 1) SaveScreenshot(form, prompter, dir, QString::fromLocal8Bit(argv[1]));
  return 0;
}
