// Split and join of a cached 1 GiB source with an extensible 24-bit header against the same of
// a classic 16-bit one (goal: within 5 %): the header's form must cost nothing per byte. The two
// take turns for the given number of rounds (9 by default).
#include <filesystem>
#include <iostream>

#include "BenchSupport.h"
#include "session/EditorState.h"
#include "join/JoinWriter.h"
#include "session/Joining.h"
#include "session/Splitting.h"
#include "split/SegmentWriter.h"
#include "support/FakeToolkit.h"

namespace {

using namespace k7;

constexpr std::uint64_t kDataBytes = (1ull << 30) / 6 * 6;  // whole frames of either form
constexpr int kSegments = 10;

struct Costs {
  bench::Series split;
  bench::Series join;
};

// One round: the source split into ten segments, then the ten joined again.
void Round(const test::TempDir& dir, const std::string& source, std::uint32_t bytesPerSecond, Costs& costs) {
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
  costs.split.Add(bench::Measure([&] { RunSplit(state, toolkit, {}); }));

  EditorState joinState;
  joinState.GridWidth = 440;
  test::FakeToolkit joinToolkit;
  for (int row = 0; row < kSegments; ++row) AddJoinFile(joinState, joinToolkit, (out / (std::to_string(row) + ".wav")).string());
  JoinOptions options;
  options.OutputPath = dir.File("joined.wav");
  std::filesystem::remove(options.OutputPath);
  bench::Settle();
  costs.join.Add(bench::Measure([&] { WriteJoinedFile(joinState, joinToolkit, options); }));
  if (!toolkit.boxes.empty() || !joinToolkit.boxes.empty()) std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  test::TempDir dir;
  const std::string classic = dir.File("classic.wav");
  const std::string extensible = dir.File("extensible.wav");
  bench::WriteLargeWave(classic, kDataBytes);
  test::WaveRecipe recipe;
  recipe.extensible = true;
  recipe.bitsPerSample = 24;
  recipe.sampleRate = 48000;
  recipe.chunksBeforeFmt = {{"JUNK", test::Bytes(28, 0)}};
  recipe.chunksBeforeData = {{"fact", test::Bytes(4, 0)}, {"LIST", test::Bytes(26, 'i')}};
  bench::WriteLargeWave(extensible, kDataBytes, false, {}, recipe);

  Costs classicCosts;
  Costs extensibleCosts;
  const int rounds = bench::Rounds(argc, argv);
  for (int round = 0; round < rounds; ++round) {
    bench::WarmCache(classic);
    Round(dir, classic, 176400, classicCosts);
    bench::WarmCache(extensible);
    Round(dir, extensible, 288000, extensibleCosts);
    std::cout << "round " << round + 1 << " of " << rounds << " done\n" << std::flush;
  }
  std::cout << rounds << " rounds of classic and extensible in turn; ratios to classic\n";
  std::cout << "split 1 GiB into " << kSegments << ", classic: " << bench::Describe(classicCosts.split) << "\n";
  std::cout << "  extensible 24-bit: " << bench::Describe(extensibleCosts.split, &classicCosts.split) << "\n";
  std::cout << "join of the " << kSegments << " segments, classic: " << bench::Describe(classicCosts.join) << "\n";
  std::cout << "  extensible 24-bit: " << bench::Describe(extensibleCosts.join, &classicCosts.join) << "\n";
  return 0;
}
