// Splits a 1 GiB 16-bit stereo source into 10 segments and compares the time with cp of the
// same source in the same run. Prints the ratio (goal: at most 1.05) and the peak memory, and
// the time of the same split watched by a progress, as the window runs it.
#include <filesystem>
#include <functional>
#include <iostream>

#include "BenchSupport.h"
#include "session/EditorState.h"
#include "split/SegmentWriter.h"
#include "split/SplitRun.h"
#include "support/FakeProgress.h"
#include "support/FakeToolkit.h"

int main() {
  using namespace k7;
  constexpr std::uint64_t kDataBytes = 1ull << 30;
  constexpr int kSegments = 10;
  constexpr std::int32_t kSourceMs = static_cast<std::int32_t>(kDataBytes / 176400 * 1000);

  test::TempDir dir;
  const std::string source = dir.File("source.wav");
  bench::WriteLargeWave(source, kDataBytes);
  std::filesystem::create_directory(dir.path() / "out");
  bench::WarmCache(source);

  test::FakeToolkit toolkit;
  toolkit.openFileName = source;
  toolkit.shownDirectory = dir.File("out");
  bench::MarkEqualSegments(toolkit, kSourceMs, kSegments);
  EditorState state;
  const long rssBefore = bench::PeakRssKiB();

  double best = 1e9;
  double bestCp = 1e9;
  double bestWatched = 1e9;
  for (int round = 0; round < 5; ++round) {
    std::filesystem::remove_all(dir.path() / "out");
    std::filesystem::create_directory(dir.path() / "out");
    std::filesystem::remove(dir.File("copy.wav"));
    bench::Settle();
    const double cp = bench::CpSeconds(source, dir.File("copy.wav"));
    bench::Settle();
    const double split = bench::Seconds([&] { RunSplit(state, toolkit, {}); });
    std::filesystem::remove_all(dir.path() / "out");
    std::filesystem::create_directory(dir.path() / "out");
    bench::Settle();
    test::FakeProgress watcher;
    const double watched = bench::Seconds([&] { RunSplit(state, toolkit, {}, &watcher); });
    std::cout << "round " << round << ": split " << split << " s, watched " << watched << " s, cp " << cp << " s\n";
    bestWatched = std::min(bestWatched, watched);
    bestCp = std::min(bestCp, cp);
    best = std::min(best, split);
  }
  std::cout << "split 1 GiB into " << kSegments << " segments: " << best << " s, cp: " << bestCp
            << " s, ratio " << best / bestCp << "\n";
  std::cout << "watched by a progress: " << bestWatched << " s, ratio to cp " << bestWatched / bestCp << "\n";
  std::cout << "peak memory: " << bench::PeakRssKiB() << " KiB (before the split: " << rssBefore << " KiB)\n";
  return toolkit.boxes.empty() ? 0 : 1;
}
