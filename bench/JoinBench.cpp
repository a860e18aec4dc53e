// The join's speeds: the sine rewrite (frames per second of a 10-minute stereo 44100 Hz join,
// goal at least 150 M), and joins of 10 files of 1 GiB in all, plain and rewritten, against cat
// of the same files in the same run, taking turns; each for the given number of rounds (9 by
// default).
#include <filesystem>
#include <iostream>
#include <vector>

#include "BenchSupport.h"
#include "session/EditorState.h"
#include "join/JoinWriter.h"
#include "join/SineKernel.h"
#include "session/Joining.h"
#include "support/FakeToolkit.h"

namespace {

using namespace k7;

void SineSpeed(const test::TempDir& dir, int rounds) {
  constexpr std::uint64_t kFrames = 10ull * 60 * 44100;
  const std::string source = dir.File("ten-minutes.wav");
  // The sine rewrite never reads the data, so a sparse file serves.
  bench::WriteLargeWave(source, kFrames * 4, true);
  test::FakeToolkit toolkit;
  EditorState state;
  state.GridWidth = 440;
  AddJoinFile(state, toolkit, source);

  SineWave wave;
  wave.Amplitude = 0.5;
  wave.Period = 44.1;
  wave.TwoChannels = true;
  std::vector<std::uint8_t> block(262144);
  const double generate = bench::Seconds([&] {
    for (std::uint64_t frame = 0; frame < kFrames; frame += 65536) {
      FillSineFrames(block.data(), 65536, wave, static_cast<std::int64_t>(frame));
    }
  });
  std::cout << "sine generation alone: " << kFrames / generate / 1e6 << " M frames/s\n";

  JoinOptions options;
  options.SineWave = true;
  options.LevelText = "-6";
  options.OutputPath = dir.File("sine.wav");
  bench::Series join;
  for (int round = 0; round < rounds; ++round) {
    std::filesystem::remove(options.OutputPath);
    bench::Settle();
    join.Add(bench::Measure([&] { WriteJoinedFile(state, toolkit, options); }));
  }
  std::cout << rounds << " rounds; 10-minute stereo 44100 Hz sine join: " << bench::Describe(join) << ", "
            << kFrames / join.MinWall() / 1e6 << " M frames/s at best, " << kFrames / join.MinCpu() / 1e6
            << " M frames per processor second\n";
  std::filesystem::remove(options.OutputPath);
}

// Joins of 10 files, 1 GiB in all, plain and with each rewrite, against cat of the same files
// (goals: plain at most 0.95 x cat, sine 1.3 x, abs and square 1.2 x) and cp of one file of the
// same size, all taking turns: each join beside a cat of its own, the one that goes first
// changing every round, each finding the inputs cached and the disk written back.
void JoinAgainstCat(const test::TempDir& dir, int rounds) {
  constexpr int kFiles = 10;
  constexpr std::uint64_t kEach = (1ull << 30) / kFiles / 4 * 4;
  test::FakeToolkit toolkit;
  EditorState state;
  state.GridWidth = 440;
  state.ExtendedMode = true;
  std::string all;
  const std::string whole = dir.File("whole.wav");
  bench::WriteLargeWave(whole, kEach * kFiles);
  bench::WarmCache(whole);
  for (int i = 0; i < kFiles; ++i) {
    const std::string path = dir.File("part" + std::to_string(i) + ".wav");
    bench::WriteLargeWave(path, kEach);
    bench::WarmCache(path);
    AddJoinFile(state, toolkit, path);
    all.append(" '").append(path).append("'");
  }
  struct Variant {
    const char* name;
    JoinOptions options;
    bench::Series costs;
    bench::Series cat;  // the cat runs paired with this variant's
  };
  std::vector<Variant> variants(4);
  variants[0].name = "plain";
  variants[1].name = "sine";
  variants[1].options.SineWave = true;
  variants[1].options.LevelText = "-6";
  variants[2].name = "abs";
  variants[2].options.AbsoluteValue = true;
  variants[3].name = "square";
  variants[3].options.SquareValue = true;
  for (Variant& variant : variants) variant.options.OutputPath = dir.File("joined.wav");
  bench::Series cp;
  bench::Series cat;
  const std::string catCommand = bench::Join({"cat", all, " > '", dir.File("cat.wav"), "'"});
  const std::string warmCommand = bench::Join({"cat", all, " > /dev/null"});
  // Each contestant finds the inputs cached and the disk written back, in either order.
  const auto ready = [&] {
    if (std::system(warmCommand.c_str()) != 0) std::abort();
    bench::Settle();
  };
  for (int round = 0; round < rounds; ++round) {
    for (Variant& variant : variants) {
      bench::InTurn(
          round,
          [&] {
            std::filesystem::remove(variant.options.OutputPath);
            ready();
            variant.costs.Add(bench::Measure([&] { WriteJoinedFile(state, toolkit, variant.options); }));
          },
          [&] {
            std::filesystem::remove(dir.File("cat.wav"));
            ready();
            const bench::Cost cost = bench::Measure([&] {
              if (std::system(catCommand.c_str()) != 0) std::abort();
            });
            variant.cat.Add(cost);
            cat.Add(cost);
          });
    }
    std::filesystem::remove(dir.File("copy.wav"));
    bench::WarmCache(whole);
    bench::Settle();
    cp.Add(bench::CpCost(whole, dir.File("copy.wav")));
    std::cout << "round " << round + 1 << " of " << rounds << " done\n" << std::flush;
  }
  std::cout << rounds << " rounds of each join and a cat, the order changing every round, then cp, in "
            << dir.path().string() << " (" << bench::FileSystemName(dir.path().string()) << "); ratios to cat\n";
  for (const Variant& variant : variants) {
    std::cout << variant.name << " join of " << kFiles << " files, 1 GiB: " << bench::Describe(variant.costs, &cat)
              << "\n    " << bench::DescribePaired(variant.costs, variant.cat) << "\n";
  }
  std::cout << "cat of the same files: " << bench::Describe(cat) << "\n";
  std::cout << "cp of 1 GiB: " << bench::Describe(cp, &cat) << "\n";
  std::cout << "peak memory: " << bench::PeakRssKiB() << " KiB\n";
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = bench::Rounds(argc, argv);
  test::TempDir dir;
  SineSpeed(dir, rounds);
  JoinAgainstCat(dir, rounds);
  return 0;
}
