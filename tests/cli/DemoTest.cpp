// kolbrane7-cli demo: the source it writes is read by other tools, and its list file, split and
// detect agree on the five sounds.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "support/WaveFixture.h"

namespace k7 {
namespace {

struct Row {
  int startMs;
  int endMs;
  std::string title;
};

const std::vector<Row> kRows = {{750, 3250, "tone_440Hz"},   {4750, 8370, "voice_low"},   {9950, 12450, "tone_660Hz"},
                                {13950, 17570, "voice_high"}, {19150, 21650, "chime"}};
constexpr int kFrameBytes = 4;  // 16-bit stereo

class DemoTest : public testing::Test {
 protected:
  // The command's exit status; its standard output and error are kept in `out` and `err`.
  int Run(const std::string& arguments) {
    const std::string command = std::string("cd '") + dir.path().string() + "' && '" + KOLBRANE7_CLI + "' " +
                                arguments + " > stdout 2> stderr < /dev/null";
    const int raw = std::system(command.c_str());
    out = Text(dir.File("stdout"));
    err = Text(dir.File("stderr"));
    return WEXITSTATUS(raw);
  }
  // What a shell command prints, its status checked.
  static std::string Output(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string text;
    for (int c; (c = std::fgetc(pipe)) != EOF;) text += static_cast<char>(c);
    EXPECT_EQ(::pclose(pipe), 0) << command;
    return text;
  }
  static std::string Text(const std::string& path) {
    const test::Bytes bytes = test::ReadFile(path);
    return {bytes.begin(), bytes.end()};
  }

  test::TempDir dir;
  std::string out;
  std::string err;
};

TEST_F(DemoTest, WritesASourceSoxReadsAndAListFileThatSplitsIntoFiveSounds) {
  ASSERT_EQ(Run("demo demo.wav"), 0) << err;
  const std::string wave = dir.File("demo.wav");
  EXPECT_EQ(Output("sox --i -r '" + wave + "'"), "44100\n");
  EXPECT_EQ(Output("sox --i -c '" + wave + "'"), "2\n");
  EXPECT_EQ(Output("sox --i -b '" + wave + "'"), "16\n");
  EXPECT_EQ(Output("sox --i -s '" + wave + "'"), std::to_string(22400 * 44100 / 1000) + "\n");
  // Between the first two rows sox measures no more than the noise floor of about -70 dBFS.
  const std::string quiet = Output("sox '" + wave + "' -n trim 3.3 1.4 stat 2>&1 | awk '/Maximum amplitude/ { print $3 }'");
  EXPECT_LT(std::stod(quiet), 0.001) << quiet;

  std::string list;
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    list += std::to_string(i + 1) + " WRITE " + std::to_string(kRows[i].startMs) + " " +
            std::to_string(kRows[i].endMs) + " " + kRows[i].title + "\r\n";
  }
  EXPECT_EQ(Text(dir.File("demo.wav.txt")), list);

  ASSERT_EQ(Run("split demo.wav"), 0) << err;
  for (const Row& row : kRows) {
    // Each edge becomes a frame on its own, truncated.
    const std::uintmax_t frames = static_cast<std::uintmax_t>(row.endMs * 44100 / 1000 - row.startMs * 44100 / 1000);
    EXPECT_EQ(std::filesystem::file_size(dir.File(row.title + ".wav")), 44 + frames * kFrameBytes) << row.title;
  }
}

TEST_F(DemoTest, DetectFindsTheSoundsTheListFileHolds) {
  ASSERT_EQ(Run("demo demo.wav"), 0) << err;
  ASSERT_EQ(Run("detect demo.wav"), 0) << err;
  std::istringstream lines(out);
  std::vector<Row> found;
  for (int number, start, end; lines >> number;) {
    std::string flag;
    std::string title;
    lines >> flag >> start >> end >> title;
    found.push_back({start, end, title});
  }
  ASSERT_EQ(found.size(), kRows.size()) << out;
  // The sounds fade in and out: a detection may place an edge a little inside the fade.
  constexpr int kToleranceMs = 120;
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    EXPECT_NEAR(found[i].startMs, kRows[i].startMs, kToleranceMs) << kRows[i].title;
    EXPECT_NEAR(found[i].endMs, kRows[i].endMs, kToleranceMs) << kRows[i].title;
  }
}

TEST_F(DemoTest, WritesNothingOverAnExistingFileUnlessToldTo) {
  test::WriteFile(dir.File("demo.wav.txt"), {'k', 'e', 'e', 'p'});
  EXPECT_EQ(Run("demo demo.wav"), 1);
  EXPECT_EQ(err, "エラー: 既にファイルが存在します。削除するか、ファイル名を変更してください。\nError: The file already exists. Delete it or choose another file name.\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("demo.wav")));
  EXPECT_EQ(Text(dir.File("demo.wav.txt")), "keep");

  EXPECT_EQ(Run("demo --overwrite demo.wav"), 0) << err;
  EXPECT_EQ(Text(dir.File("demo.wav.txt")).substr(0, 8), "1 WRITE ");
  EXPECT_EQ(Run("demo"), 2);
  EXPECT_NE(err.find("Usage: kolbrane7-cli demo"), std::string::npos) << err;
}

}  // namespace
}  // namespace k7
