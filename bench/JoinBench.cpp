// The join's two speeds: the sine rewrite (frames per second of a 10-minute stereo 44100 Hz
// join, goal at least 150 M), and a plain join of 10 files of 1 GiB in all against cp of the
// same bytes in the same run (goal: at most 1.05).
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

void SineSpeed(const test::TempDir& dir) {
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
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    std::filesystem::remove(options.OutputPath);
    bench::Settle();
    best = std::min(best, bench::Seconds([&] { WriteJoinedFile(state, toolkit, options); }));
  }
  std::cout << "10-minute stereo 44100 Hz sine join: " << best << " s, " << kFrames / best / 1e6
            << " M frames/s\n";
  std::filesystem::remove(options.OutputPath);
}

void JoinAgainstCp(const test::TempDir& dir) {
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
  double best = 1e9;
  double bestCp = 1e9;
  double bestCat = 1e9;
  for (int round = 0; round < 5; ++round) {
    for (const char* name : {"joined.wav", "cat.wav", "copy.wav"}) std::filesystem::remove(dir.File(name));
    bench::Settle();
    const double join = bench::Seconds([&] { WriteJoinedFile(state, toolkit, options); });
    bench::Settle();
    const double cp = bench::CpSeconds(whole, dir.File("copy.wav"));
    bench::Settle();
    const double cat = bench::Seconds([&] {
      const std::string command = bench::Join({"cat", all, " > '", dir.File("cat.wav"), "'"});
      if (std::system(command.c_str()) != 0) std::abort();
    });
    std::cout << "round " << round << ": join " << join << " s, cp " << cp << " s, cat " << cat << " s\n";
    best = std::min(best, join);
    bestCp = std::min(bestCp, cp);
    bestCat = std::min(bestCat, cat);
  }
  std::cout << "join of " << kFiles << " files, 1 GiB: " << best << " s; cp of 1 GiB: " << bestCp
            << " s, ratio " << best / bestCp << "; cat of the same files: " << bestCat << " s\n";
}

}  // namespace

int main() {
  test::TempDir dir;
  SineSpeed(dir);
  JoinAgainstCp(dir);
  return 0;
}
