// The join's two speeds: the sine rewrite (frames per second of a 10-minute stereo 44100 Hz
// join, goal at least 150 M), and a plain join of 10 files of 1 GiB in all against cp of the
// same bytes in the same run (goal: at most 1.05), join, cp and cat taking turns; each for the
// given number of rounds (9 by default).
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

void JoinAgainstCp(const test::TempDir& dir, int rounds) {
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
  JoinOptions options;
  options.OutputPath = dir.File("joined.wav");
  bench::Series join;
  bench::Series cp;
  bench::Series cat;
  for (int round = 0; round < rounds; ++round) {
    for (const char* name : {"joined.wav", "cat.wav", "copy.wav"}) std::filesystem::remove(dir.File(name));
    bench::Settle();
    join.Add(bench::Measure([&] { WriteJoinedFile(state, toolkit, options); }));
    bench::Settle();
    cp.Add(bench::CpCost(whole, dir.File("copy.wav")));
    bench::Settle();
    cat.Add(bench::Measure([&] {
      const std::string command = bench::Join({"cat", all, " > '", dir.File("cat.wav"), "'"});
      if (std::system(command.c_str()) != 0) std::abort();
    }));
    std::cout << "round " << round + 1 << " of " << rounds << " done\n" << std::flush;
  }
  std::cout << rounds << " rounds of join, cp and cat in turn; ratios to cp\n";
  std::cout << "join of " << kFiles << " files, 1 GiB: " << bench::Describe(join, &cp) << "\n";
  std::cout << "cat of the same files: " << bench::Describe(cat, &cp) << "\n";
  std::cout << "cp of 1 GiB: " << bench::Describe(cp) << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = bench::Rounds(argc, argv);
  test::TempDir dir;
  SineSpeed(dir, rounds);
  JoinAgainstCp(dir, rounds);
  return 0;
}
