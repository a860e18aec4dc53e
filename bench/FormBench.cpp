// Split and join of a cached 1 GiB source with an extensible 24-bit header against the same of
// a classic 16-bit one (goal: within 5 %): the header's form must cost nothing per byte.
#include <filesystem>
#include <iostream>

#include "BenchSupport.h"
#include "session/EditorState.h"
#include "join/JoinList.h"
#include "join/JoinWriter.h"
#include "split/SegmentWriter.h"
#include "split/SplitRun.h"
#include "support/FakeToolkit.h"

namespace {

using namespace k7;

constexpr std::uint64_t kDataBytes = (1ull << 30) / 6 * 6;  // whole frames of either form
constexpr int kSegments = 10;

struct Times {
  double split = 1e9;
  double join = 1e9;
};

// One round: the source split into ten segments, then the ten joined again.
void Round(const test::TempDir& dir, const std::string& source, std::uint32_t bytesPerSecond, Times& best) {
  const std::filesystem::path out = dir.path() / "out";
  std::filesystem::remove_all(out);
  std::filesystem::create_directory(out);
  const auto sourceMs = static_cast<std::int32_t>(kDataBytes / bytesPerSecond * 1000);
  test::FakeToolkit toolkit;
  toolkit.openFileName = source;
  toolkit.shownDirectory = out.string();
  bench::MarkEqualSegments(toolkit, sourceMs, kSegments);
  EditorState state;
  bench::Settle();
  best.split = std::min(best.split, bench::Seconds([&] { RunSplit(state, toolkit, {}); }));

  EditorState joinState;
  joinState.GridWidth = 440;
  test::FakeToolkit joinToolkit;
  for (int row = 0; row < kSegments; ++row) AddJoinFile(joinState, joinToolkit, (out / (std::to_string(row) + ".wav")).string());
  JoinOptions options;
  options.OutputPath = dir.File("joined.wav");
  std::filesystem::remove(options.OutputPath);
  bench::Settle();
  best.join = std::min(best.join, bench::Seconds([&] { WriteJoinedFile(joinState, joinToolkit, options); }));
  if (!toolkit.boxes.empty() || !joinToolkit.boxes.empty()) std::abort();
}

}  // namespace

int main() {
  test::TempDir dir;
  const std::string classic = dir.File("classic.wav");
  const std::string extensible = dir.File("extensible.wav");
  bench::WriteLargeWave(classic, kDataBytes);
  test::WaveSpec recipe;
  recipe.extensible = true;
  recipe.bitsPerSample = 24;
  recipe.sampleRate = 48000;
  recipe.chunksBeforeFmt = {{"JUNK", test::Bytes(28, 0)}};
  recipe.chunksBeforeData = {{"fact", test::Bytes(4, 0)}, {"LIST", test::Bytes(26, 'i')}};
  bench::WriteLargeWave(extensible, kDataBytes, false, {}, recipe);

  Times classicBest;
  Times extensibleBest;
  for (int round = 0; round < 5; ++round) {
    bench::WarmCache(classic);
    Round(dir, classic, 176400, classicBest);
    bench::WarmCache(extensible);
    Round(dir, extensible, 288000, extensibleBest);
    std::cout << "round " << round << ": classic split " << classicBest.split << " s, join " << classicBest.join
              << " s; extensible split " << extensibleBest.split << " s, join " << extensibleBest.join << " s\n";
  }
  std::cout << "split 1 GiB into " << kSegments << ": classic " << classicBest.split << " s, extensible 24-bit "
            << extensibleBest.split << " s, ratio " << extensibleBest.split / classicBest.split << "\n";
  std::cout << "join of the " << kSegments << " segments: classic " << classicBest.join << " s, extensible 24-bit "
            << extensibleBest.join << " s, ratio " << extensibleBest.join / classicBest.join << "\n";
  return 0;
}
