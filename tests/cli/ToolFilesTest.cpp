// Wave files as sox, ffmpeg and libsndfile's converter write them, made here at test time:
// each opens, a segment cut from it holds sample for sample what sox decodes from the same
// frames, joins of them read back as their concatenation, and every output satisfies sox and
// shntool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "cli/CliRun.h"
#include "support/Shell.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using test::Cli;
using test::Have;
using test::Quote;
using test::Sh;
using test::Shell;

// sox's decoding of `path`, frames [first, first + count) or all of them, as 64-bit floats:
// exact for every integer width up to 32 bits and for both float widths.
std::string Decoded(const std::string& path, std::int64_t first = -1, std::int64_t count = 0) {
  std::string command = "sox -D " + Quote(path) + " -t raw -e floating-point -b 64 -";
  if (first >= 0) command += " trim " + std::to_string(first) + "s " + std::to_string(count) + "s";
  return Sh(command).out;
}

constexpr const char* kSine = "-f lavfi -i sine=f=440:r=48000:d=1";

struct ToolFile {
  const char* name;
  const char* make;  // %s: the path to write
  int channels;
};

const ToolFile kToolFiles[] = {
    {"sox24", "sox -D -n -r 48000 -c 2 -b 24 %s synth 1 sine 440 sine 660 vol 0.5", 2},
    {"sox32", "sox -D -n -r 48000 -c 2 -b 32 %s synth 1 sine 440 sine 660 vol 0.5", 2},
    {"soxFloat", "sox -D -n -r 48000 -c 2 -e floating-point -b 32 %s synth 1 sine 440 vol 0.5", 2},
    {"sox16x6", "sox -D -n -r 48000 -c 6 -b 16 %s synth 1 sine 440 vol 0.5", 6},
    {"sox8", "sox -D -n -r 48000 -c 1 -b 8 %s synth 1 sine 440 vol 0.5", 1},
    {"ffmpeg24", "ffmpeg -loglevel error %2$s -ac 2 -c:a pcm_s24le %1$s", 2},
    {"ffmpegFloat", "ffmpeg -loglevel error %2$s -ac 2 -c:a pcm_f32le %1$s", 2},
    {"ffmpegDouble", "ffmpeg -loglevel error %2$s -ac 1 -c:a pcm_f64le %1$s", 1},
    {"ffmpeg8ch", "ffmpeg -loglevel error %2$s -ac 8 -c:a pcm_s16le %1$s", 8},
    {"ffmpegRf64Always", "ffmpeg -loglevel error %2$s -ac 2 -c:a pcm_s16le -rf64 always %1$s", 2},
    {"ffmpegRf64Auto", "ffmpeg -loglevel error %2$s -ac 2 -c:a pcm_s24le -rf64 auto %1$s", 2},
    {"ffmpegPiped", "ffmpeg -loglevel error %2$s -ac 2 -c:a pcm_s16le -f wav pipe:1 > %1$s", 2},
    {"sndfile24", "sox -D -n -r 48000 -c 2 -b 16 %1$s.in.wav synth 1 sine 440 && sndfile-convert -pcm24 %1$s.in.wav %1$s", 2},
    {"sndfileFloat", "sox -D -n -r 48000 -c 2 -b 16 %1$s.in.wav synth 1 sine 440 && sndfile-convert -float32 %1$s.in.wav %1$s", 2},
    {"sndfileRf64", "sox -D -n -r 48000 -c 3 -b 24 %1$s.in.wav synth 1 sine 440 && sndfile-convert %1$s.in.wav %1$s.rf64 && mv %1$s.rf64 %1$s", 3},
};

class ToolFiles : public testing::TestWithParam<ToolFile> {
 protected:
  void SetUp() override {
    if (const auto missing = test::MissingTool({"sox", "ffmpeg", "sndfile-convert", "shntool"})) GTEST_SKIP() << *missing << " is not installed";
    std::filesystem::create_directory(dir.path() / "out");
  }

  std::string Make(const ToolFile& file) {
    const std::string path = dir.File(std::string(file.name) + ".wav");
    char command[1024];
    std::snprintf(command, sizeof command, file.make, Quote(path).c_str(), kSine);
    EXPECT_EQ(Sh(command).status, 0) << command;
    return path;
  }


  test::TempDir dir;
};

// An output sox reads with its own length, and shntool with no complaint about its header
// (shntool reads only classic integer PCM headers: the extensible and float forms it does not
// handle, the tools' own files no more than ours).
void ExpectToolsAccept(const std::string& path, std::int64_t frames) {
  const Shell sox = Sh("sox --i -s " + Quote(path));
  EXPECT_EQ(sox.status, 0) << path;
  EXPECT_EQ(sox.out, std::to_string(frames) + "\n") << path;
  const Shell shntool = Sh("(shntool info " + Quote(path) + " 2>&1)");
  if (shntool.out.find("unsupported format") != std::string::npos) return;
  EXPECT_NE(shntool.out.find("Inconsistent header:        no"), std::string::npos) << shntool.out;
  EXPECT_NE(shntool.out.find("File probably truncated:    no"), std::string::npos) << shntool.out;
  EXPECT_NE(shntool.out.find("Junk appended to file:      no"), std::string::npos) << shntool.out;
}

TEST_P(ToolFiles, OpenAndASegmentHoldsTheSameFramesAsSoxDecodes) {
  const ToolFile& file = GetParam();
  const std::string source = Make(file);
  EXPECT_EQ(Cli("info " + Quote(source)).status, 0);

  // 250 ms to 750 ms at 48000 Hz: frames 12000 to 36000.
  const std::string list = dir.File("rows.txt");
  const std::string rows = "1 WRITE 250 750 seg\r\n";
  test::WriteFile(list, test::Bytes(rows.begin(), rows.end()));
  ASSERT_EQ(Cli("split --list " + Quote(list) + " --out " + Quote(dir.File("out")) + " " + Quote(source)).status, 0);
  const std::string segment = dir.File("out/seg.wav");
  const std::string expected = Decoded(source, 12000, 24000);
  ASSERT_EQ(expected.size(), 24000u * 8 * static_cast<std::size_t>(file.channels));
  EXPECT_TRUE(Decoded(segment) == expected);
  ExpectToolsAccept(segment, 24000);

  // Its join with itself is the segment twice, in the segment's own form.
  const std::string joined = dir.File("out/joined.wav");
  ASSERT_EQ(Cli("join " + Quote(joined) + " " + Quote(segment) + " " + Quote(segment)).status, 0);
  EXPECT_TRUE(Decoded(joined) == expected + expected);
  ExpectToolsAccept(joined, 48000);
  const test::Bytes segmentBytes = test::ReadFile(segment);
  const test::Bytes joinedBytes = test::ReadFile(joined);
  ASSERT_GE(joinedBytes.size(), 36u);
  EXPECT_TRUE(std::equal(segmentBytes.begin() + 8, segmentBytes.begin() + 36, joinedBytes.begin() + 8));
}

INSTANTIATE_TEST_SUITE_P(Cli, ToolFiles, testing::ValuesIn(kToolFiles),
                         [](const auto& info) { return std::string(info.param.name); });

class ToolJoins : public ToolFiles {};

TEST_F(ToolJoins, TwoExtensibleFilesJoinAsTheirConcatenation) {
  const std::string a = Make({"a", "sox -D -n -r 48000 -c 2 -b 24 %s synth 0.7 sine 440 vol 0.5", 2});
  const std::string b = Make({"b", "ffmpeg -loglevel error %2$s -ac 2 -c:a pcm_s24le %1$s", 2});
  const std::string joined = dir.File("out/ab.wav");
  ASSERT_EQ(Cli("join " + Quote(joined) + " " + Quote(a) + " " + Quote(b)).status, 0);
  EXPECT_TRUE(Decoded(joined) == Decoded(a) + Decoded(b));
  ExpectToolsAccept(joined, 33600 + 48000);
  const test::Bytes out = test::ReadFile(joined);
  EXPECT_EQ(out[20], 0xFE);  // the first input's extensible fmt
  EXPECT_EQ(out[21], 0xFF);
}

TEST_F(ToolJoins, IntegerAndFloatSamplesOfOneSizeDoNotJoin) {
  const std::string a = Make({"a", "sox -D -n -r 48000 -c 2 -b 32 %s synth 0.1 sine 440 vol 0.5", 2});
  const std::string b = Make({"b", "sox -D -n -r 48000 -c 2 -e floating-point -b 32 %s synth 0.1 sine 440 vol 0.5", 2});
  const Shell join = Sh("(" + std::string(KOLBRANE7_CLI) + " join " + Quote(dir.File("out/ab.wav")) + " " + Quote(a) +
                        " " + Quote(b) + " 2>&1 >/dev/null)");
  EXPECT_EQ(join.status, 1);
  EXPECT_EQ(join.out, "ErrorMessage: Data format isn't same\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("out/ab.wav")));
}

// ffmpeg's extensible files of one channel count but other speakers: the channel masks differ,
// and the join refuses them as it refuses any other format that differs; one layout twice joins.
TEST_F(ToolJoins, ExtensibleFilesOfOtherSpeakersDoNotJoin) {
  struct Case {
    const char* first;
    const char* second;
    int channels;
    bool joins;
  };
  for (const Case& c : {Case{"5.1(side)", "5.1", 6, false}, Case{"quad", "4.0", 4, false},
                        Case{"5.1", "5.1", 6, true}, Case{"quad", "quad", 4, true}}) {
    SCOPED_TRACE(std::string(c.first) + " + " + c.second);
    const auto make = [&](const char* name, const char* layout) {
      return Make({name, ("ffmpeg -loglevel error -y %2$s -af " + Quote(std::string("aformat=channel_layouts=") + layout) +
                          " -c:a pcm_s16le %1$s").c_str(), c.channels});
    };
    const std::string a = make("a", c.first);
    const std::string b = make("b", c.second);
    const std::string joined = dir.File("out/ab.wav");
    std::filesystem::remove(joined);
    const Shell join = Sh("(" + std::string(KOLBRANE7_CLI) + " join " + Quote(joined) + " " + Quote(a) + " " + Quote(b) +
                          " 2>&1 >/dev/null)");
    if (c.joins) {
      EXPECT_EQ(join.status, 0) << join.out;
      EXPECT_TRUE(Decoded(joined) == Decoded(a) + Decoded(b));
    } else {
      EXPECT_EQ(join.status, 1);
      EXPECT_EQ(join.out, "ErrorMessage: Data format isn't same\n");
      EXPECT_FALSE(std::filesystem::exists(joined));
    }
  }
}

// sox's extensible file of three channels names no speakers (a channel mask of 0), as a classic
// fmt names none: it joins ffmpeg's copy of it, whose mask names them, in either order.
TEST_F(ToolJoins, ExtensibleFilesOfNoNamedSpeakersJoinAny) {
  const std::string unnamed = Make({"unnamed", "sox -D -n -r 48000 -c 3 -b 16 %s synth 0.5 sine 440 vol 0.5", 3});
  const std::string named = dir.File("named.wav");
  ASSERT_EQ(Sh("ffmpeg -loglevel error -y -i " + Quote(unnamed) + " -c:a pcm_s16le " + Quote(named)).status, 0);
  for (const auto& [first, second] : {std::pair{unnamed, named}, std::pair{named, unnamed}}) {
    SCOPED_TRACE(first + " + " + second);
    const std::string joined = dir.File("out/joined.wav");
    std::filesystem::remove(joined);
    const Shell join = Cli("join " + Quote(joined) + " " + Quote(first) + " " + Quote(second));
    EXPECT_EQ(join.status, 0) << join.out;
    EXPECT_TRUE(Decoded(joined) == Decoded(first) + Decoded(second));
  }
}

}  // namespace
}  // namespace k7
