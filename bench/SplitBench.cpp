// Splits a 1 GiB 16-bit stereo source into 10 segments and compares the time with cp of the
// same source, taking turns for the given number of rounds (9 by default). Prints the ratios
// (goal: at most 1.05) and the peak memory, and the time of the same split watched by a
// progress, as the window runs it. All of it in the temporary directory, then again in /dev/shm
// (tmpfs, where each question about a file's holes walks its pages) when that is another.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "BenchSupport.h"
#include "session/EditorState.h"
#include "session/Splitting.h"
#include "split/SegmentWriter.h"
#include "support/FakeProgress.h"
#include "support/FakeToolkit.h"

namespace {

using namespace k7;

constexpr std::uint64_t kDataBytes = 1ull << 30;
constexpr int kSegments = 10;
constexpr std::int32_t kSourceMs = static_cast<std::int32_t>(kDataBytes / 176400 * 1000);

// The rounds in the temporary directory (TMPDIR); false when the split showed a box.
bool Race(int rounds) {
  test::TempDir dir;
  std::cout << "in " << dir.path().parent_path().string() << ":\n";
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

  bench::Series split;
  bench::Series watched;
  bench::Series cp;
  for (int round = 0; round < rounds; ++round) {
    std::filesystem::remove_all(dir.path() / "out");
    std::filesystem::create_directory(dir.path() / "out");
    std::filesystem::remove(dir.File("copy.wav"));
    bench::Settle();
    cp.Add(bench::CpCost(source, dir.File("copy.wav")));
    bench::Settle();
    split.Add(bench::Measure([&] { RunSplit(state, toolkit, {}); }));
    std::filesystem::remove_all(dir.path() / "out");
    std::filesystem::create_directory(dir.path() / "out");
    bench::Settle();
    test::FakeProgress watcher;
    watched.Add(bench::Measure([&] { RunSplit(state, toolkit, {}, &watcher); }));
    std::cout << "round " << round + 1 << " of " << rounds << " done\n" << std::flush;
  }
  std::cout << rounds << " rounds of cp, split and watched split in turn; ratios to cp\n";
  std::cout << "split 1 GiB into " << kSegments << " segments: " << bench::Describe(split, &cp) << "\n";
  std::cout << "watched by a progress: " << bench::Describe(watched, &cp) << "\n";
  std::cout << "cp: " << bench::Describe(cp) << "\n";
  std::cout << "peak memory: " << bench::PeakRssKiB() << " KiB (before the split: " << rssBefore << " KiB)\n";
  return toolkit.boxes.empty();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = k7::bench::Rounds(argc, argv);
  bool ok = Race(rounds);
  std::error_code noShm;
  if (std::filesystem::is_directory("/dev/shm") &&
      !std::filesystem::equivalent(std::filesystem::temp_directory_path(), "/dev/shm", noShm)) {
    ::setenv("TMPDIR", "/dev/shm", 1);
    ok = Race(rounds) && ok;
  }
  return ok ? 0 : 1;
}
