// Wave files that hold other samples than PCM, as ffmpeg and sox write them at test time: the
// coded ones are refused naming their format, µ-law and A-law are cut and joined as the bytes
// they are and never mixed, and a header ffmpeg never finished (written to a pipe) runs to the
// file's end.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "support/Shell.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using test::Have;
using test::Quote;
using test::Sh;
using test::Shell;

class CodecFiles : public testing::Test {
 protected:
  void SetUp() override {
    if (const auto missing = test::MissingTool({"sox", "ffmpeg"})) GTEST_SKIP() << *missing << " is not installed";
    std::filesystem::create_directory(dir.path() / "out");
  }

  std::string Make(const std::string& name, const std::string& command) {
    const std::string path = dir.File(name + ".wav");
    char line[1024];
    std::snprintf(line, sizeof line, command.c_str(), Quote(path).c_str());
    EXPECT_EQ(Sh(line).status, 0) << line;
    return path;
  }

  // The program's standard error (or its standard output with `out`) and exit status.
  Shell Cli(const std::string& arguments, bool out = false) {
    const std::string streams = out ? " 2>/dev/null)" : " 2>&1 >/dev/null)";
    return Sh("(" + std::string(KOLBRANE7_CLI) + " " + arguments + streams);
  }

  std::string Rows(const std::string& text) {
    const std::string list = dir.File("rows.txt");
    test::WriteFile(list, test::Bytes(text.begin(), text.end()));
    return list;
  }

  test::TempDir dir;
};

struct CodedFile {
  const char* codec;  // ffmpeg's encoder, with its options
  const char* format;  // how the refusal names it
};

const CodedFile kCodedFiles[] = {
    {"ac3 -ar 48000", "format 0x2000 (AC-3)"},
    {"dts -strict -2 -ar 48000", "format 0x2001 (DTS)"},
    {"g722 -ar 16000 -ac 1", "format 0x028F (G.722)"},
    {"g726 -ar 8000 -ac 1", "format 0x0045 (G.726)"},
    {"adpcm_yamaha -ac 1", "format 0x0020 (Yamaha ADPCM)"},
    {"adpcm_ms -ac 1", "format 0x0002 (MS ADPCM)"},
    {"adpcm_ima_wav -ac 1", "format 0x0011 (IMA ADPCM)"},
    {"gsm_ms -ar 8000 -ac 1", "format 0x0031 (GSM 6.10)"},
    {"libmp3lame -ac 1", "format 0x0055 (MP3)"},
};

class CodedFiles : public CodecFiles, public testing::WithParamInterface<CodedFile> {};

TEST_P(CodedFiles, AreRefusedNamingTheirFormatByEveryCommand) {
  const std::string source = Make("coded", std::string("ffmpeg -loglevel error -f lavfi -i sine=f=440:d=3:r=44100 -ac 2 -c:a ") +
                                               GetParam().codec + " %s");
  const std::string box = "ErrorMessage: not PCM: " + std::string(GetParam().format) + ": " + source + "\n";
  const std::string out = Quote(dir.File("out"));
  const std::string rows = Quote(Rows("1 WRITE 0 500 a\r\n"));
  for (const std::string& command : {"info " + Quote(source), "split --list " + rows + " --out " + out + " " + Quote(source),
                                     "join " + Quote(dir.File("out/j.wav")) + " " + Quote(source) + " " + Quote(source),
                                     "detect " + Quote(source)}) {
    const Shell run = Cli(command);
    EXPECT_EQ(run.status, 1) << command;
    EXPECT_EQ(run.out, box) << command;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.File("out")));
}

INSTANTIATE_TEST_SUITE_P(Cli, CodedFiles, testing::ValuesIn(kCodedFiles), [](const auto& info) {
  std::string name(info.param.codec, std::string_view(info.param.codec).find(' '));
  std::erase(name, '_');
  return name;
});

// The data bytes of a file sox or we wrote: after the data chunk's header.
test::Bytes DataBytes(const std::string& path) {
  const test::Bytes bytes = test::ReadFile(path);
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::uint32_t size = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | std::uint32_t{bytes[at + 7]} << 24;
    if (std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4, "data")) {
      return test::Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at) + 8,
                         bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(bytes.size(), at + 8 + size)));
    }
    at += 8 + size + (size & 1);
  }
  return {};
}

TEST_F(CodecFiles, MuLawAndALawAreCutAndJoinedAsTheirBytesAndNeverMixed) {
  const std::string mu = Make("mu", "sox -D -n -r 8000 -e u-law %s synth 1 sine 440");
  const std::string a = Make("a", "sox -D -n -r 8000 -e a-law %s synth 1 sine 440");
  const std::string pcm8 = Make("pcm8", "sox -D -n -r 8000 -b 8 %s synth 1 sine 440");
  const std::string rows = Quote(Rows("1 WRITE 250 750 seg\r\n"));
  for (const std::string& source : {mu, a}) {
    ASSERT_EQ(Cli("split --overwrite --list " + rows + " --out " + Quote(dir.File("out")) + " " + Quote(source)).status, 0);
    const test::Bytes data = DataBytes(source);
    const test::Bytes segment = DataBytes(dir.File("out/seg.wav"));
    ASSERT_EQ(segment.size(), 4000u);  // 250 ms to 750 ms of one byte a frame at 8000 Hz
    EXPECT_TRUE(std::equal(segment.begin(), segment.end(), data.begin() + 2000));
    EXPECT_EQ(Sh("sox --i -e " + Quote(dir.File("out/seg.wav"))).out, source == mu ? "u-law\n" : "A-law\n");
    // info names the coding as the refusals do, not by its number.
    EXPECT_NE(Cli("info " + Quote(source), true).out.find(source == mu ? "+summary RIFF µ-law 8 bits, 8000 Hz"
                                                                          : "+summary RIFF A-law 8 bits, 8000 Hz"),
              std::string::npos);
  }
  const std::string joined = dir.File("out/j.wav");
  ASSERT_EQ(Cli("join " + Quote(joined) + " " + Quote(mu) + " " + Quote(mu)).status, 0);
  test::Bytes twice = DataBytes(mu);
  const test::Bytes once = twice;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(DataBytes(joined), twice);
  for (const auto& [first, second] : {std::pair{mu, a}, std::pair{a, mu}, std::pair{mu, pcm8}, std::pair{pcm8, a}}) {
    const Shell join = Cli("join --overwrite " + Quote(dir.File("out/mixed.wav")) + " " + Quote(first) + " " + Quote(second));
    EXPECT_EQ(join.status, 1) << first << " " << second;
    EXPECT_EQ(join.out, "ErrorMessage: Data format isn't same\n") << first << " " << second;
  }
  const Shell rewrite = Cli("join --abs " + Quote(dir.File("out/abs.wav")) + " " + Quote(mu));
  EXPECT_EQ(rewrite.status, 1);
  EXPECT_EQ(rewrite.out, "ErrorMessage: Cannot rewrite µ-law samples: only PCM and float samples can be rewritten\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("out/abs.wav")));
}

TEST_F(CodecFiles, AHeaderFfmpegNeverFinishedIsReadToTheFilesEnd) {
  // To a pipe ffmpeg cannot go back: its RF64 header keeps a ds64 chunk of sizes 0.
  const std::string source = Make("piped", "ffmpeg -loglevel error -f lavfi -i sine=f=440:d=1:r=8000 -ac 1 -c:a pcm_s16le "
                                           "-rf64 always -f wav pipe:1 > %s");
  const Shell info = Cli("info " + Quote(source), true);
  EXPECT_EQ(info.status, 0);
  EXPECT_NE(info.out.find("\n+RF64 data size 0: a header never finished; the data is read to the end of the file\n"),
            std::string::npos)
      << info.out;
  const std::string rows = Quote(Rows("1 WRITE 0 2000 all\r\n"));
  ASSERT_EQ(Cli("split --list " + rows + " --out " + Quote(dir.File("out")) + " " + Quote(source)).status, 0);
  EXPECT_EQ(Sh("sox --i -s " + Quote(dir.File("out/all.wav"))).out, "8000\n");
}

}  // namespace
}  // namespace k7
