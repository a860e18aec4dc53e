#include "WindowPictures.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "QuietPrompter.h"
#include "support/SegmentRow.h"
#include "ui/ControlWidget.h"
#include "ui/SilencePanel.h"
#include "ui/WaveBand.h"
#include "ui/WaveView.h"
#include "ui/MainWindow.h"

namespace k7::bench {
namespace {

constexpr int kRate = 44100;

// A stretch of sound and the pause after it, in milliseconds.
struct Phrase {
  int soundMs;
  int pauseMs;
};

// 16-bit stereo 44100 Hz: two tones swelling and fading through each phrase, held at
// `pauseLevel` of full scale through each pause.
test::Bytes Phrases(const std::vector<Phrase>& phrases, double pauseLevel) {
  test::Bytes data;
  std::int64_t frame = 0;
  const auto put = [&](double level) {
    const double t = static_cast<double>(frame++) / kRate;
    for (int channel = 0; channel < 2; ++channel) {
      const auto sample = static_cast<std::int16_t>(std::sin(2 * M_PI * (220 + 110 * channel) * t) * level * 32000);
      data.push_back(static_cast<std::uint8_t>(sample));
      data.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(sample) >> 8));
    }
  };
  for (const Phrase& phrase : phrases) {
    const std::int64_t sound = std::int64_t{phrase.soundMs} * kRate / 1000;
    for (std::int64_t i = 0; i < sound; ++i) {
      const double swell = std::sin(M_PI * static_cast<double>(i) / static_cast<double>(sound));
      put(swell * (0.4 + 0.5 * std::fabs(std::sin(static_cast<double>(frame) / kRate * 7))));
    }
    const std::int64_t pause = std::int64_t{phrase.pauseMs} * kRate / 1000;
    for (std::int64_t i = 0; i < pause; ++i) put(pauseLevel);
  }
  return data;
}

void WriteWave(const std::string& path, test::Bytes data) {
  test::WaveRecipe recipe;
  recipe.data = std::move(data);
  test::WriteFile(path, test::BuildWave(recipe));
}

template <typename Done>
void ProcessUntil(Done done) {
  while (!done()) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

void ProcessFor(std::chrono::milliseconds span) {
  const auto until = std::chrono::steady_clock::now() + span;
  ProcessUntil([until] { return std::chrono::steady_clock::now() >= until; });
}

// One window on screen, its open dialog answering with the file to open.
class PictureWindow {
 public:
  PictureWindow() : form_(prompter_) { form_.show(); }

  MainWindow& form() { return form_; }
  QPushButton* Button(Control control) { return FindControl<QPushButton>(form_, control); }

  // Opens `path` as "分割したいファイルを読み込む" would, and waits for its whole picture.
  void Open(const std::string& path) {
    prompter_.answer = QString::fromStdString(path);
    Button(Control::OpenSource)->click();
    ProcessUntil([this] { return form_.waveBand()->view()->SummaryEnded(); });
  }

  void SetRow(int row, const char* flag, const char* start, const char* end, const char* title) {
    test::SetSegmentRow(form_.toolkit(), row, flag, start, end, title);
  }

  bool Save(const QString& png) {
    ProcessFor(std::chrono::milliseconds(100));  // what is pending is painted first
    return form_.grab().save(png);
  }

 private:
  QuietPrompter prompter_;
  MainWindow form_;
};

// Marking by ear: four rows written, one ignored, a start marked on the row in hand.
bool SaveMarkedRows(const std::filesystem::path& folder, const QString& png) {
  const std::string path = (folder / "phrases.wav").string();
  WriteWave(path, Phrases(std::vector<Phrase>(5, {3000, 1000}), 0.01));
  PictureWindow window;
  window.Open(path);
  window.SetRow(0, "WRITE", "0", "3100", "intro");
  window.SetRow(1, "WRITE", "4000", "7000", "verse");
  window.SetRow(2, "ignore", "7000", "8000", "2");
  window.SetRow(3, "WRITE", "8000", "11050", "chorus");
  window.SetRow(4, "", "12000", "", "");
  window.form().state().MarkRow = 4;
  window.form().player().Seek(13500);
  return window.Save(png);
}

// A record side cut by "無音で区切る" with its default parameters: a breath too short to cut
// at stays inside a piece, and a click alone in a pause counts as silence.
bool SaveSilenceRows(const std::filesystem::path& folder, const QString& png) {
  const std::string path = (folder / "side-a.wav").string();
  WriteWave(path, Phrases({{0, 1000}, {3000, 2000}, {2000, 600}, {2500, 2500}, {30, 2000}, {4000, 2000}, {3500, 1500}},
                          0.001));
  PictureWindow window;
  window.Open(path);
  auto* panel = window.form().findChild<SilencePanel*>("SilencePanel");
  bool ended = false;
  QObject::connect(panel, &SilencePanel::DetectionEnded, [&ended] { ended = true; });
  panel->startButton()->click();
  ProcessUntil([&ended] { return ended; });
  return window.Save(png);
}

// A split of six rows of a long recording, shown while it writes the third; the work waits
// there, as on a slow disk, until it is cancelled.
bool SaveSplitInProgress(const std::filesystem::path& folder, const QString& png) {
  const std::string path = (folder / "concert.wav").string();
  WriteLargeWave(path, 64ull << 20, false, Phrases({{9000, 1500}, {6000, 2500}, {12000, 1000}}, 0.003));
  PictureWindow window;
  window.Open(path);
  const char* rows[][3] = {{"0", "60000", "part1"},       {"60000", "125000", "part2"},
                           {"125000", "190000", "part3"}, {"190000", "250000", "part4"},
                           {"250000", "320000", "part5"}, {"320000", "380000", "part6"}};
  for (int row = 0; row < 6; ++row) window.SetRow(row, "WRITE", rows[row][0], rows[row][1], rows[row][2]);
  window.form().state().MarkRow = 6;

  RunProgress& progress = window.form().longWork().progress();
  const auto held = [&progress] { return progress.done() * 20 > progress.total() * 9; };
  progress.afterEachReport = [&progress, held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    while (held() && !progress.StopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  window.Button(Control::Split)->click();
  ProcessUntil([&progress, held] { return progress.total() > 0 && held(); });
  const bool saved = window.Save(png);
  window.form().longWork().CancelAndWait();
  return saved;
}

}  // namespace

bool SaveWindowPictures(const QString& directory) {
  const QDir out(directory);
  const QString pictures[] = {out.absoluteFilePath("window.png"), out.absoluteFilePath("silence.png"),
                              out.absoluteFilePath("split.png")};
  test::TempDir dir;
  const std::filesystem::path folder = dir.path() / "recordings";
  std::filesystem::create_directory(folder);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);  // where the directory list starts, and the split writes
  const bool saved = SaveMarkedRows(folder, pictures[0]) && SaveSilenceRows(folder, pictures[1]) &&
                     SaveSplitInProgress(folder, pictures[2]);
  std::filesystem::current_path(previous);
  return saved;
}

}  // namespace k7::bench
