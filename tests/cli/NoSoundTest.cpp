// Headers that describe no sound, or samples this program does not cut, are refused by every
// command that reads a wave file, with the same box naming the file; an absurd one that does
// describe sound is read as far as its data goes.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/Shell.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using test::Quote;
using test::Sh;
using test::Shell;

struct NoSoundCase {
  const char* name;
  test::WaveRecipe recipe;
  const char* box;  // ": " and the file follow
};

test::WaveRecipe With(void (*change)(test::WaveRecipe&)) {
  test::WaveRecipe recipe;
  recipe.data = test::CountingData(4000);
  change(recipe);
  return recipe;
}

const NoSoundCase kCases[] = {
    {"rateZero", With([](test::WaveRecipe& r) { r.sampleRate = 0; }), "no sound: sample rate 0"},
    {"channelsZero", With([](test::WaveRecipe& r) { r.channels = 0; }), "no sound: 0 channels"},
    {"bitsZero", With([](test::WaveRecipe& r) { r.bitsPerSample = 0; }), "no sound: block align 0"},
    {"yamahaAdpcm", With([](test::WaveRecipe& r) { r.formatTag = 0x20; }), "not PCM: format 0x0020 (Yamaha ADPCM)"},
};

class NoSound : public testing::TestWithParam<NoSoundCase> {};

TEST_P(NoSound, IsRefusedByEveryCommandNamingTheFile) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "out");
  const std::string source = dir.File("in.wav");
  test::WriteFile(source, test::BuildWave(GetParam().recipe));
  const std::string labels = dir.File("in.lab");
  test::WriteFile(labels, test::Bytes{'0', '\t', '1', '\t', 'a', '\n'});
  const std::string rows = source + ".txt";
  test::WriteFile(rows, test::Bytes{'1', ' ', 'W', 'R', 'I', 'T', 'E', ' ', '0', ' ', '9', ' ', 'a', '\r', '\n'});
  const std::string box = "ErrorMessage: " + std::string(GetParam().box) + ": " + source + "\n";
  const std::string commands[] = {
      "info " + Quote(source),
      "split --out " + Quote(dir.File("out")) + " " + Quote(source),
      "join " + Quote(dir.File("out/j.wav")) + " " + Quote(source),
      "marks --to cue --labels " + Quote(labels) + " " + Quote(source),
      "detect " + Quote(source),
  };
  for (const std::string& command : commands) {
    const Shell run = Sh("(" + std::string(KOLBRANE7_CLI) + " " + command + " 2>&1 >/dev/null)");
    EXPECT_EQ(run.status, 1) << command;
    EXPECT_EQ(run.out, box) << command;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.File("out")));
}

// A header of 4294967295 Hz and 1024 channels over 8 KiB is sound as far as it goes: detect once
// sized its buffers by the rate and ended in std::bad_alloc; it scans the frames there are.
TEST(AbsurdRate, IsScannedByDetectWithoutAskingForGigabytes) {
  test::TempDir dir;
  test::WaveRecipe recipe;
  recipe.channels = 1024;
  recipe.sampleRate = 4294967295u;
  recipe.data = test::CountingData(8192 - 44);
  const std::string source = dir.File("absurd.wav");
  test::WriteFile(source, test::BuildWave(recipe));
  const Shell run = Sh("(" + std::string(KOLBRANE7_CLI) + " detect " + Quote(source) + " 2>&1)");
  EXPECT_EQ(run.out.find("bad_alloc"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Sanitizer"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.rfind("+Find silence\n", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\nno segment found"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Cli, NoSound, testing::ValuesIn(kCases), [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k7
