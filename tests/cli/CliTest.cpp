#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "core/EditorState.h"
#include "join/JoinList.h"
#include "join/JoinWriter.h"
#include "segments/ListFile.h"
#include "split/SegmentWriter.h"
#include "split/SplitRun.h"
#include "support/FakeToolkit.h"
#include "support/SoundRecipe.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using Lines = std::vector<std::string>;

struct Result {
  int status;
  Lines out;
  std::string err;
};

Lines SplitLines(const test::Bytes& bytes) {
  Lines lines;
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class CliTest : public testing::Test {
 protected:
  CliTest() {
    test::WaveSpec recipe;
    recipe.data = test::CountingData(176400 * 3);
    source = dir.File("take.wav");
    test::WriteFile(source, test::BuildWave(recipe));
    std::filesystem::create_directory(dir.path() / "out");
  }

  Result Run(const std::string& arguments) {
    const std::string command = std::string("'") + KOLBRANE7_CLI + "' " + arguments + " > '" + dir.File("stdout") +
                                "' 2> '" + dir.File("stderr") + "' < /dev/null";
    const int raw = std::system(command.c_str());
    const test::Bytes err = test::ReadFile(dir.File("stderr"));
    return {WEXITSTATUS(raw), SplitLines(test::ReadFile(dir.File("stdout"))), std::string(err.begin(), err.end())};
  }
  void WriteList(const std::string& text) { test::WriteFile(source + ".txt", test::Bytes(text.begin(), text.end())); }
  std::string Out(const std::string& name) { return dir.File("out/" + name); }

  // What the window's logic logs and writes for the same split.
  Lines WindowSplit(const SplitOptions& options) {
    test::FakeToolkit toolkit;
    toolkit.openFileName = source;
    toolkit.shownDirectory = dir.File("out");
    EditorState state;
    NumberSegmentRows(toolkit);
    Button5Click(state, toolkit);
    RunSplit(state, toolkit, options);
    return toolkit.log;
  }

  test::TempDir dir;
  std::string source;
};

TEST_F(CliTest, SplitLogsAndWritesWhatTheWindowDoes) {
  WriteList("1 WRITE 0 1000 a\r\n2 ignore 1000 1500 b\r\n3 WRITE 1500 2750 c\r\n");
  for (const SplitOptions options : {SplitOptions{}, SplitOptions{.RawData = true, .SwapBytes = true}}) {
    const Lines window = WindowSplit(options);
    const test::Bytes a = test::ReadFile(Out("a.wav"));
    const test::Bytes c = test::ReadFile(Out("c.wav"));
    std::filesystem::remove(Out("a.wav"));
    std::filesystem::remove(Out("c.wav"));
    std::string flags = options.RawData ? "--raw --swap " : "";
    const Result result = Run("split " + flags + "--out '" + dir.File("out") + "' '" + source + "'");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, window);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(test::ReadFile(Out("a.wav")), a);
    EXPECT_EQ(test::ReadFile(Out("c.wav")), c);
    EXPECT_FALSE(std::filesystem::exists(Out("b.wav")));
    std::filesystem::remove(Out("a.wav"));
    std::filesystem::remove(Out("c.wav"));
  }
}

TEST_F(CliTest, SplitRefusesExistingFilesUnlessToldToOverwrite) {
  WriteList("1 WRITE 0 1000 a\r\n");
  test::WriteFile(Out("a.wav"), test::Bytes(3, 1));
  Result result = Run("split --list '" + source + ".txt' --out '" + dir.File("out") + "' '" + source + "'");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "エラー: 既にファイルが存在します。削除するか、ファイル名を変更してください。\n");
  EXPECT_EQ(test::ReadFile(Out("a.wav")).size(), 3u);
  result = Run("split --overwrite --out '" + dir.File("out") + "' '" + source + "'");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(test::ReadFile(Out("a.wav")).size(), 44u + 176400u);
}

TEST_F(CliTest, SplitWithoutAListFileShowsTheBox) {
  const Result result = Run("split '" + source + "'");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "ErrorMessage: Cannot Open list file\n");
  EXPECT_TRUE(result.out.empty());
}

TEST_F(CliTest, AConversionErrorIsShownAsTheWindowShowsIt) {
  WriteList("1 WRITE 0 1000 a\r\n");
  const Result join = Run("join --sine --freq abc '" + dir.File("j.wav") + "' '" + source + "'");
  EXPECT_EQ(join.status, 1);
  EXPECT_EQ(join.err, ": 'abc' は浮動小数点数ではありません.\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("j.wav")));
}

TEST_F(CliTest, JoinLogsAndWritesWhatTheWindowDoes) {
  test::WaveSpec second;
  second.data = test::CountingData(1000);
  const std::string other = dir.File("other.wav");
  test::WriteFile(other, test::BuildWave(second));

  test::FakeToolkit toolkit;
  EditorState state;
  state.GridWidth = 440;
  for (const std::string& path : {source, other}) {
    toolkit.openAnswers.push_back(path);
    Button15Click(state, toolkit);
  }
  JoinOptions options;
  options.OutputPath = dir.File("window.wav");
  options.SineWave = true;
  options.Channel2Zero = true;
  options.FrequencyText = "440";
  options.LevelText = "-3";
  options.StartPhaseText = "30";
  options.PhaseDifferenceText = "45";
  WriteJoinedFile(state, toolkit, options);

  const Result result = Run("join --sine --ch2-zero --freq 440 --level -3 --phase 30 --lr-phase 45 '" +
                            dir.File("cli.wav") + "' '" + source + "' '" + other + "'");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, toolkit.log);
  EXPECT_EQ(test::ReadFile(dir.File("cli.wav")), test::ReadFile(dir.File("window.wav")));
}

TEST_F(CliTest, InfoLogsEachHeaderAsOpeningItDoes) {
  test::WaveSpec recipe;
  recipe.chunksBeforeData = {{"LIST", test::Bytes(22, 'i')}};
  recipe.data = test::CountingData(400);
  test::WriteFile(dir.File("list.wav"), test::BuildWave(recipe));
  const Result result = Run("info '" + dir.File("list.wav") + "' '" + dir.File("absent.wav") + "'");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, (Lines{"+File Open", "RIFF", "466", "WAVE", "+sub chanck 1", "fmt ", "16", " freq=44100",
                               " nchannel=2", " navg=176400", " nblock=4", "+sub chanck 2", "LIST", "22",
                               "error:head is not 'data' ", " find <data>", "400", "+File Open"}));
  EXPECT_EQ(result.err, "ErrorMessage: Cannot Open wave file\n");
}

struct UsageCase {
  const char* name;
  const char* arguments;
};

class CliUsage : public CliTest, public testing::WithParamInterface<UsageCase> {};

TEST_P(CliUsage, ErrorsExitWithTwoAndTheUsage) {
  const Result result = Run(GetParam().arguments);
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("Usage: kolbrane7-cli"), std::string::npos) << result.err;
  EXPECT_TRUE(result.out.empty());
}

INSTANTIATE_TEST_SUITE_P(Cli, CliUsage,
                         testing::Values(UsageCase{"noCommand", ""}, UsageCase{"unknownCommand", "cut x.wav"},
                                         UsageCase{"unknownOption", "split --fast x.wav"},
                                         UsageCase{"missingValue", "join out.wav in.wav --freq"},
                                         UsageCase{"noSource", "split"}, UsageCase{"twoSources", "split a.wav b.wav"},
                                         UsageCase{"noInput", "join out.wav"}, UsageCase{"noFile", "info"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, HelpAndVersion) {
  Result result = Run("--help");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.front().rfind("Usage: kolbrane7-cli", 0), 0u);
  result = Run("split --help");
  EXPECT_EQ(result.status, 0);
  result = Run("--version");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.front().rfind("kolbrane7-cli ", 0), 0u);
}

// Three tones between silences, on block edges: 0.4-2.4 s, 4.4-5.9 s and 8.0-9.2 s of 10 s.
std::string WriteThreeTones(const test::TempDir& dir) {
  const std::string path = dir.File("tones.wav");
  test::WriteFile(path, test::RecipeWave({{test::Quiet(400), test::Tone(2000), test::Quiet(2000), test::Tone(1500),
                                           test::Quiet(2100), test::Tone(1200), test::Quiet(800)}}));
  return path;
}

TEST_F(CliTest, DetectPrintsProposalsAndWritesTheListSplitReads) {
  const std::string tones = WriteThreeTones(dir);
  const Result detected = Run("detect --pad 100 --write-list '" + tones + "'");
  EXPECT_EQ(detected.status, 0) << detected.err;
  EXPECT_EQ(detected.out, (Lines{"1 WRITE 300 2500 0", "2 WRITE 4300 6000 1", "3 WRITE 7900 9300 2"}));
  EXPECT_NE(detected.err.find("3 segments, 0 short sounds dropped"), std::string::npos) << detected.err;
  const test::Bytes list = test::ReadFile(tones + ".txt");
  EXPECT_EQ(std::string(list.begin(), list.end()),
            "1 WRITE 300 2500 0\r\n2 WRITE 4300 6000 1\r\n3 WRITE 7900 9300 2\r\n");

  test::FakeToolkit toolkit;
  toolkit.openFileName = tones;
  EditorState state;
  Button5Click(state, toolkit);
  EXPECT_EQ(toolkit.CellText(kEndColumn, 2), "9300");
  EXPECT_EQ(state.MarkRow, 3);

  EXPECT_EQ(Run("split --out '" + dir.File("out") + "' '" + tones + "'").status, 0);
  EXPECT_EQ(std::filesystem::file_size(Out("0.wav")), 44u + 2200 * 176400 / 1000);
}

TEST_F(CliTest, DetectRefusesAnExistingListUnlessToldToOverwrite) {
  const std::string tones = WriteThreeTones(dir);
  test::WriteFile(tones + ".txt", test::Bytes{'k', 'e', 'e', 'p'});
  const Result refused = Run("detect --write-list '" + tones + "'");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("既にファイルが存在します。"), std::string::npos);
  EXPECT_EQ(test::ReadFile(tones + ".txt"), (test::Bytes{'k', 'e', 'e', 'p'}));

  EXPECT_EQ(Run("detect --write-list --overwrite '" + tones + "'").status, 0);
  EXPECT_EQ(SplitLines(test::ReadFile(tones + ".txt")).size(), 3u);
}

TEST_F(CliTest, DetectParametersChangeTheCuts) {
  const std::string tones = WriteThreeTones(dir);
  // Silences of at least 2.1 s only: the first two tones become one segment.
  EXPECT_EQ(Run("detect --min-silence 2050 --pad 0 '" + tones + "'").out,
            (Lines{"1 WRITE 400 5900 0", "2 WRITE 8000 9200 1"}));
  // Segments of at least 1.3 s only: the last tone is dropped, and the log says so.
  const Result longOnly = Run("detect --min-length 1300 --pad 0 '" + tones + "'");
  EXPECT_EQ(longOnly.out, (Lines{"1 WRITE 400 2400 0", "2 WRITE 4400 5900 1"}));
  EXPECT_NE(longOnly.err.find("dropped 8000 - 9200 ms"), std::string::npos) << longOnly.err;
}

TEST_F(CliTest, DetectSaysWhyNothingWasFound) {
  const std::string tones = WriteThreeTones(dir);
  const Result quiet = Run("detect --threshold -3 --write-list '" + tones + "'");
  EXPECT_EQ(quiet.status, 1);
  EXPECT_TRUE(quiet.out.empty());
  EXPECT_NE(quiet.err.find("no segment found: every block is below the threshold of -3 dB; levels -inf to -6.0 dB, "
                           "longest silence 10000 ms"),
            std::string::npos)
      << quiet.err;
  EXPECT_FALSE(std::filesystem::exists(tones + ".txt"));

  const Result missing = Run("detect '" + dir.File("absent.wav") + "'");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("ErrorMessage: Cannot Open wave file"), std::string::npos);
}

TEST_F(CliTest, DetectUsageErrors) {
  for (const char* arguments : {"detect", "detect --threshold loud x.wav", "detect --pad 1.5 x.wav",
                                "detect --bogus x.wav", "detect a.wav b.wav"}) {
    EXPECT_EQ(Run(arguments).status, 2) << arguments;
  }
}

}  // namespace
}  // namespace k7
