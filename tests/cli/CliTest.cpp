/*
 * Runs the built command-line program through the shell and compares its exit status, standard
 * output, standard error and written files with literal text or with what the window's logic does
 * against a fake toolkit. The fixture makes a temporary directory with a 3 s wave file and an
 * empty output folder; a test adds list, label, CUE or wave files, calls Run, and checks the
 * Result. Captured output goes to two fixed file names, so a test that needs the raw bytes must
 * read them before its next Run. Exit status 0 means done, 1 a run that failed or fell short, and
 * 2 a usage error.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

#include "segments/SegmentTable.h"
#include "session/EditorState.h"
#include "join/JoinWriter.h"
#include "segments/ListFile.h"
#include "session/Joining.h"
#include "session/Splitting.h"
#include "split/SegmentWriter.h"
#include "support/FakeToolkit.h"
#include "support/SoundRecipe.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using Lines = std::vector<std::string>;

// What one run left behind. Output is kept as lines because tests compare it with the toolkit's
// log or search it for one entry, while errors stay one string so that their exact line breaks can
// be checked.
struct Result {
  // The exit code already taken out of the wait status: 0, 1 or 2 in these tests.
  int status;
  // Lines without their newline. A carriage return stays, so a list printed with CRLF line ends
  // gives entries ending in "\r".
  Lines out;
  std::string err;
};

// Splits at "\n" with getline, so a final newline adds no empty last entry and empty output gives
// no lines at all. It also means a missing final newline goes unnoticed; tests that care compare
// the raw bytes of the stdout file instead.
Lines SplitLines(const test::Bytes& bytes) {
  Lines lines;
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Gives each test its own directory, source wave and output folder, so files written by one test
// cannot satisfy or block another. CliUsage and NoQuietSuccess derive from it to add parameters.
class CliTest : public testing::Test {
 protected:
  // Builds the source from the recipe's defaults, 44100 Hz, 2 channels and 16 bits, which make
  // 176400 bytes a second. Three times that is exactly 3000 ms, the length that many expected
  // times and sizes below rest on.
  CliTest() {
    test::WaveRecipe recipe;
    recipe.data = test::CountingData(176400 * 3);
    source = dir.File("take.wav");
    test::WriteFile(source, test::BuildWave(recipe));
    // Made in advance because several tests ask whether the folder is empty, which needs a folder
    // that exists even when the run wrote nothing.
    std::filesystem::create_directory(dir.path() / "out");
  }

  // Runs the program through sh and gathers what it left. The arguments are pasted into the
  // command as they stand, so the caller must quote paths and can pass an empty argument as ''.
  // The child inherits this process's environment and working directory, which the TMPDIR,
  // POSIXLY_CORRECT and relative path tests depend on.
  Result Run(const std::string& arguments) {
    // Both streams go to files in the test's directory, and each run replaces what the one before
    // left there. Input comes from /dev/null, so a program that read its standard input would meet
    // the end at once and not wait for a terminal.
    const std::string command = std::string("'") + KOLBRANE7_CLI + "' " + arguments + " > '" + dir.File("stdout") +
                                "' 2> '" + dir.File("stderr") + "' < /dev/null";
    // std::system returns a wait status and not the exit code itself, hence WEXITSTATUS below: an
    // exit with 2 typically arrives here as 512.
    const int raw = std::system(command.c_str());
    const test::Bytes err = test::ReadFile(dir.File("stderr"));
    return {WEXITSTATUS(raw), SplitLines(test::ReadFile(dir.File("stdout"))), std::string(err.begin(), err.end())};
  }
  // Writes the list under the source's full name plus ".txt", as in take.wav.txt. That is where
  // the program looks when no option names a list, label or CUE file, so calling this is enough to
  // give split and marks their rows.
  void WriteList(const std::string& text) { test::WriteFile(source + ".txt", test::Bytes(text.begin(), text.end())); }
  // The path a segment with this file name gets when split is given the fixture's output folder.
  std::string Out(const std::string& name) { return dir.File("out/" + name); }

  // What the window's logic logs and writes for the same split.
  Lines WindowSplit(const SplitOptions& options) {
    // Stands in for the window: it answers the file and directory questions from the fields set
    // here and collects the log lines that the test compares with the program's standard output.
    test::FakeToolkit toolkit;
    toolkit.openFileName = source;
    toolkit.shownDirectory = dir.File("out");
    EditorState state;
    // The rows are numbered and the list is loaded before RunSplit, since the split works from the
    // table that these two calls fill through the toolkit.
    NumberSegmentRows(toolkit);
    OpenSourceListFile(state.MarkRow, toolkit);
    RunSplit(state, toolkit, options);
    return toolkit.log;
  }

  // Holds all that a test writes, the captured stdout and stderr included.
  test::TempDir dir;
  // Full path of the 3 s take.wav. The default list path is derived from it by adding ".txt".
  std::string source;
};

// Splits the same list twice, once through the window's logic and once through the program, and
// expects equal logs and equal bytes. This keeps the two front ends from drifting apart without
// spelling out the log here.
TEST_F(CliTest, SplitLogsAndWritesWhatTheWindowDoes) {
  WriteList("1 WRITE 0 1000 a\r\n2 ignore 1000 1500 b\r\n3 WRITE 1500 2750 c\r\n");
  // The second pass turns on both raw output and byte swapping, matched by --raw --swap on the
  // command line, so the options are shown to reach the same code as the window's.
  for (const SplitOptions options : {SplitOptions{}, SplitOptions{.RawData = true, .SwapBytes = true}}) {
    const Lines window = WindowSplit(options);
    const test::Bytes a = test::ReadFile(Out("a.wav"));
    const test::Bytes c = test::ReadFile(Out("c.wav"));
    // The window's files must go before the program runs: without --overwrite, split refuses names
    // that exist. Their bytes were read into a and c first.
    std::filesystem::remove(Out("a.wav"));
    std::filesystem::remove(Out("c.wav"));
    std::string flags = options.RawData ? "--raw --swap " : "";
    const Result result = Run("split " + flags + "--out '" + dir.File("out") + "' '" + source + "'");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, window);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(test::ReadFile(Out("a.wav")), a);
    EXPECT_EQ(test::ReadFile(Out("c.wav")), c);
    // Row 2 is marked ignore, so its range of 1000 to 1500 ms gets no file.
    EXPECT_FALSE(std::filesystem::exists(Out("b.wav")));
    // Clears the folder again so that the next pass of the loop starts with free names.
    std::filesystem::remove(Out("a.wav"));
    std::filesystem::remove(Out("c.wav"));
  }
}

// First an existing a.wav must survive a refused split, then --overwrite must replace it. The
// first run names the list with --list and the second finds the same file by its default name.
TEST_F(CliTest, SplitRefusesExistingFilesUnlessToldToOverwrite) {
  WriteList("1 WRITE 0 1000 a\r\n");
  // Three bytes are far fewer than a wave header, so the size alone tells whether the file was
  // touched.
  test::WriteFile(Out("a.wav"), test::Bytes(3, 1));
  Result result = Run("split --list '" + source + ".txt' --out '" + dir.File("out") + "' '" + source + "'");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "エラー: 既にファイルが存在します。削除するか、ファイル名を変更してください。\nError: The file already exists. Delete it or choose another file name.\nrow 1 \"a\": " +
                            Out("a.wav") + "\n");
  EXPECT_EQ(test::ReadFile(Out("a.wav")).size(), 3u);
  result = Run("split --overwrite --out '" + dir.File("out") + "' '" + source + "'");
  EXPECT_EQ(result.status, 0);
  // A header of 44 bytes plus 1000 ms at 176400 bytes a second.
  EXPECT_EQ(test::ReadFile(Out("a.wav")).size(), 44u + 176400u);
}

// No list is written here, so the default path take.wav.txt does not exist. The box must be
// followed by that path and the system's reason, and nothing may reach standard output.
TEST_F(CliTest, SplitWithoutAListFileShowsTheBox) {
  const Result result = Run("split '" + source + "'");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "ErrorMessage: Cannot Open list file\n" + source + ".txt: No such file or directory\n");
  EXPECT_TRUE(result.out.empty());
}

// A number option the window's edit would refuse is a usage error when the options are read,
// named by the option, before any file is opened, and also when no --sine uses it. (It was the
// window's conversion box after the headers were read, with status 1, and no error at all
// without --sine.)
TEST_F(CliTest, ANumberOptionIsCheckedWhenTheOptionsAreRead) {
  // One command line and the complaint it must give. The complaint uses the option's full name
  // even when the command line shortened it, as --min-l does for --min-length.
  struct Case {
    std::string arguments;
    std::string problem;
  };
  // The operands are valid on purpose: the output name is free and the source exists, so a usage
  // error can come only from the number being tested.
  const std::string joinFiles = " '" + dir.File("j.wav") + "' '" + source + "'";
  const std::string detectSource = " '" + source + "'";
  // The second case has no --sine, so a bad frequency is refused even when nothing would use it.
  // The empty string given to --phase is no number either, and a number with text after it, such
  // as 2x or -3dB, is not cut down to its leading digits.
  for (const Case& bad : {Case{"join --sine --freq abc" + joinFiles, "--freq: 'abc' is not a number"},
                          Case{"join --freq abc" + joinFiles, "--freq: 'abc' is not a number"},
                          Case{"join --level=-3dB" + joinFiles, "--level: '-3dB' is not a number"},
                          Case{"join --phase ''" + joinFiles, "--phase: '' is not a number"},
                          Case{"join --lr-phase x" + joinFiles, "--lr-phase: 'x' is not a number"},
                          Case{"detect --pad 1.5" + detectSource, "--pad: '1.5' is not a whole number"},
                          Case{"detect --min-l abc" + detectSource, "--min-length: 'abc' is not a whole number"},
                          Case{"detect --tracks 2x" + detectSource, "--tracks: '2x' is not a whole number"},
                          Case{"detect --threshold loud" + detectSource,
                               "--threshold: 'loud' is neither auto nor a number"}}) {
    const Result result = Run(bad.arguments);
    EXPECT_EQ(result.status, 2) << bad.arguments;
    // Compares the first line only, because a usage error goes on to print the usage text after
    // it.
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')), "kolbrane7-cli: " + bad.problem) << bad.arguments;
    EXPECT_TRUE(result.out.empty()) << bad.arguments;
  }
  // None of the refused joins may have created its output.
  EXPECT_FALSE(std::filesystem::exists(dir.File("j.wav")));
}

// Joins the same two files with the same sine settings through the window's logic and through the
// program. The outputs have different names, so equal logs also show that no log line carries the
// output's path.
TEST_F(CliTest, JoinLogsAndWritesWhatTheWindowDoes) {
  test::WaveRecipe second;
  // 1000 bytes are 250 frames, so the inputs differ greatly in length and the second is no copy of
  // the first.
  second.data = test::CountingData(1000);
  const std::string other = dir.File("other.wav");
  test::WriteFile(other, test::BuildWave(second));

  test::FakeToolkit toolkit;
  EditorState state;
  state.GridWidth = 440;
  // Each call to ChooseJoinFile takes one answer from the toolkit, as if the user had picked a
  // file. The order matters, since it must match the order of the inputs on the command line.
  for (const std::string& path : {source, other}) {
    toolkit.openAnswers.push_back(path);
    ChooseJoinFile(state, toolkit);
  }
  // These fields stand for the window's edits and boxes. The numbers stay text, as typed, and each
  // has its counterpart in the options of the run below: 440, -3, 30 and 45.
  JoinOptions options;
  options.OutputPath = dir.File("window.wav");
  options.SineWave = true;
  options.Channel2Zero = true;
  options.FrequencyText = "440";
  options.LevelText = "-3";
  options.StartPhaseText = "30";
  options.PhaseDifferenceText = "45";
  WriteJoinedFile(state, toolkit, options);

  // The output comes first among the operands and the inputs follow in joining order.
  const Result result = Run("join --sine --ch2-zero --freq 440 --level -3 --phase 30 --lr-phase 45 '" +
                            dir.File("cli.wav") + "' '" + source + "' '" + other + "'");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, toolkit.log);
  EXPECT_EQ(test::ReadFile(dir.File("cli.wav")), test::ReadFile(dir.File("window.wav")));
}

// The first file is read in full and the second is missing: the log keeps both, and one failure is
// enough for status 1.
TEST_F(CliTest, InfoLogsEachHeaderAsOpeningItDoes) {
  test::WaveRecipe recipe;
  // An extra chunk ahead of the data makes the reader log it and go on looking for "data". Its 22
  // bytes are an even number, so no padding byte follows.
  recipe.chunksBeforeData = {{"LIST", test::Bytes(22, 'i')}};
  recipe.data = test::CountingData(400);
  test::WriteFile(dir.File("list.wav"), test::BuildWave(recipe));
  const Result result = Run("info '" + dir.File("list.wav") + "' '" + dir.File("absent.wav") + "'");
  EXPECT_EQ(result.status, 1);
  // The RIFF size of 466 is the file's 474 bytes less the first 8: 12 bytes of RIFF header, 24 of
  // fmt, 30 of LIST and 408 of data. The 400 data bytes are 100 frames of 4 bytes, and 100 / 44100
  // s rounds to 0.002. The last line shows that opening is logged before it is known to work.
  EXPECT_EQ(result.out, (Lines{"+File Open", "RIFF", "466", "WAVE", "+sub chanck 1", "fmt ", "16", " freq=44100",
                               " nchannel=2", " navg=176400", " nblock=4", "+sub chanck 2", "LIST", "22",
                               "error:head is not 'data' ", " find <data>", "400",
                               "+summary RIFF PCM 16 bits, 44100 Hz, 2 channels, 0.002 s (100 frames), data 400 bytes, "
                               "file 474 bytes",
                               "+File Open"}));
  EXPECT_EQ(result.err, "ErrorMessage: Cannot Open wave file\n" + dir.File("absent.wav") + ": No such file or directory\n");
}

// One wrong command line. The name becomes part of the test's name, so it must be unique and made
// of letters, digits or underscores.
struct UsageCase {
  const char* name;
  const char* arguments;
};

// Adds the parameter to the fixture, so that each bad command line is reported as a test of its
// own.
class CliUsage : public CliTest, public testing::WithParamInterface<UsageCase> {};

// The complaint itself differs by case and is not compared, only that the usage is printed to
// standard error and standard output stays empty. That keeps a pipe reading the output from taking
// usage text for data.
TEST_P(CliUsage, ErrorsExitWithTwoAndTheUsage) {
  const Result result = Run(GetParam().arguments);
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("Usage: kolbrane7-cli"), std::string::npos) << result.err;
  EXPECT_TRUE(result.out.empty());
}

// x.wav and in.wav do not exist, so status 2 where 1 would mean a failed open shows that the
// command line is judged first. --min is ambiguous between --min-silence and --min-length. In the
// last case the unknown option stands before --help and wins; with --help first, later errors are
// not reached.
INSTANTIATE_TEST_SUITE_P(Cli, CliUsage,
                         testing::Values(UsageCase{"noCommand", ""}, UsageCase{"unknownCommand", "cut x.wav"},
                                         UsageCase{"unknownOption", "split --fast x.wav"},
                                         UsageCase{"missingValue", "join out.wav in.wav --freq"},
                                         UsageCase{"noSource", "split"},
                                         UsageCase{"noInput", "join out.wav"}, UsageCase{"noFile", "info"},
                                         UsageCase{"marksWithoutTo", "marks x.wav"},
                                         UsageCase{"ambiguousAbbreviation", "detect --min 500 x.wav"},
                                         UsageCase{"valueForAFlag", "detect --overwrite=yes x.wav"},
                                         UsageCase{"valueForHelp", "marks --help=all"},
                                         UsageCase{"emptyNumber", "detect --pad '' x.wav"},
                                         UsageCase{"unknownBeforeHelp", "detect --bogus --help"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Help that was asked for is a success and goes to standard output, unlike the usage printed after
// an error. A call of rfind with position 0 matches at the very start or not at all, so it serves
// as a test for a prefix.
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

// Copies the text byte for byte with no terminator added, so what a file holds is exactly what the
// literal spells.
test::Bytes AsBytes(const std::string& text) { return test::Bytes(text.begin(), text.end()); }

// The same two runs from two kinds of marks file. No list file exists beside the source, so the
// rows can come only from the option.
TEST_F(CliTest, SplitTakesItsRowsFromALabelFileOrACueSheet) {
  const std::string labels = dir.File("labels.txt");
  // The second label starts and ends at 1.5 s. Such a point stands for a segment that runs on to
  // the next mark or, as here, to the end of the source.
  test::WriteFile(labels, AsBytes("0\t1\tlabel a\n1.5\t1.5\tlabel b\n"));
  const std::string cue = dir.File("take.cue");
  // A track here has a start but no end: track 1 ends where track 2 begins, at 2 s, and track 2
  // ends with the source at 3 s.
  test::WriteFile(cue, AsBytes("FILE \"take.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"track a\"\n"
                               "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    TITLE \"track b\"\n    INDEX 01 00:02:00\n"));
  struct Case {
    std::string option;
    std::string first;
    std::size_t firstBytes;
    std::string second;
    std::size_t secondBytes;
  };
  // Sizes at 176400 bytes a second: label a has 1 s, label b 1.5 s and so 264600, track a 2 s and
  // so 352800, track b 1 s.
  for (const Case& split : {Case{"--labels '" + labels + "'", "label a", 176400, "label b", 264600},
                            Case{"--cue '" + cue + "'", "track a", 352800, "track b", 176400}}) {
    const Result result = Run("split " + split.option + " --out '" + dir.File("out") + "' '" + source + "'");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), "+File Open"), 1);  // the header logged once
    EXPECT_EQ(test::ReadFile(Out(split.first + ".wav")).size(), 44u + split.firstBytes);
    EXPECT_EQ(test::ReadFile(Out(split.second + ".wav")).size(), 44u + split.secondBytes);
  }
}

TEST_F(CliTest, MarksPrintsTheTableAsLabelsCueOrList) {
  // Rows 2 and 3 leave a gap from 1500 to 1700 ms. It checks that each format keeps a row's own
  // end and does not stretch it to the next start.
  const std::string list = "1 WRITE 0 1000 a\r\n2 ignore 1000 1500 b\r\n3 WRITE 1700 2750 c\r\n";
  WriteList(list);
  Result result = Run("marks --to labels '" + source + "'");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, (Lines{"0.000000\t1.000000\ta", "1.000000\t1.500000\tb", "1.700000\t2.750000\tc"}));
  result = Run("marks --to cue '" + source + "'");
  // INDEX counts 75 frames to the second, so 1700 ms is 1 s and 52.5 frames, written as 53. That
  // rounding loses the exact time and an INDEX gives no end, which is why the REM MS line carries
  // both in milliseconds.
  EXPECT_EQ(result.out, (Lines{"FILE \"take.wav\" WAVE", "  TRACK 01 AUDIO", "    TITLE \"a\"", "    REM MS 0 1000",
                               "    INDEX 01 00:00:00", "  TRACK 02 AUDIO", "    TITLE \"b\"", "    REM MS 1000 1500",
                               "    INDEX 01 00:01:00", "  TRACK 03 AUDIO", "    TITLE \"c\"", "    REM MS 1700 2750",
                               "    INDEX 01 00:01:53"}));
  Run("marks --to list '" + source + "'");
  // Compares the raw file, since the split lines would not show whether the last line end was
  // written.
  EXPECT_EQ(test::ReadFile(dir.File("stdout")), AsBytes(list));
  // A label file's points end at the source's end, which its header gives.
  const std::string labels = dir.File("points.txt");
  // With the 3 s source this one point becomes 0.5 to 3.0 s. The source's header must therefore be
  // read even though only text is printed.
  test::WriteFile(labels, AsBytes("0.5\t0.5\tx\n"));
  result = Run("marks --to labels --labels '" + labels + "' '" + source + "'");
  EXPECT_EQ(result.out, (Lines{"0.500000\t3.000000\tx"}));
}

// Two cut points at one time leave a row of length 0: a label file would read it back as a cut
// point, so labels leave it out and say so, and what they hold reads back as the table's ranges.
TEST_F(CliTest, MarksLabelsLeaveOutARowOfLengthZeroAndSaySo) {
  // Row 1 starts and ends at 1000 ms. The same text in a label file would mean a cut point running
  // to the next mark, so printing it would turn an empty row into a real range.
  WriteList("1 ignore 1000 1000 one\r\n2 WRITE 1000 2000 two\r\n");
  const Result result = Run("marks --to labels '" + source + "'");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "kolbrane7-cli: row 1 has length 0 and holds no sound: left out, since a label file would read it "
                        "as a cut point\n");
  // Row 2 is printed unchanged and the status stays 0: the omission is reported but is not a
  // failure.
  EXPECT_EQ(result.out, Lines{"1.000000\t2.000000\ttwo"});
}

// The list file marks writes for a UTF-8 label file of half-width kana and kanji is Shift-JIS
// whose first title ("ﾅｶ", C5 B6) is valid UTF-8 too: it reads back as it was written.
TEST_F(CliTest, MarksListOfShiftJisKanaReadsBack) {
  const std::string labels = dir.File("kana.txt");
  // The two titles pull in different directions. In Shift-JIS the second begins with byte 8A,
  // which cannot start a UTF-8 character, so the file as a whole is not UTF-8 although its first
  // title alone would pass.
  test::WriteFile(labels, AsBytes("1\t2\tﾅｶ\n3\t4\t漢字\n"));
  Result result = Run("marks --to list --labels '" + labels + "' '" + source + "'");
  ASSERT_EQ(result.status, 0) << result.err;
  // Read now, because the next run writes its own output over the same file.
  const test::Bytes list = test::ReadFile(dir.File("stdout"));
  test::WriteFile(dir.File("k.list"), list);
  result = Run("marks --to list --list '" + dir.File("k.list") + "' '" + source + "'");
  EXPECT_EQ(result.status, 0) << result.err;
  // Reading the list and printing it again must give the same bytes. A title decoded with the
  // wrong encoding would come out changed.
  EXPECT_EQ(test::ReadFile(dir.File("stdout")), list);
}

// A list file holds more rows than the table's 100: the run names how many were left and
// writes nothing, rather than writing the first 100 and saying nothing of the rest.
TEST_F(CliTest, AListFileLongerThanTheTableFailsTheSplit) {
  std::string list;
  // Each row is valid by itself and has its own name, so the number of rows is the one thing
  // wrong: 105 less the table's 100 leaves the 5 that the message counts.
  for (int row = 1; row <= 105; ++row) list += std::to_string(row) + " WRITE 0 10 r" + std::to_string(row) + "\r\n";
  WriteList(list);
  const Result result = Run("split --out '" + dir.File("out") + "' '" + source + "'");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "ErrorMessage: Cannot Read list file: only its first 100 rows were loaded; lines not loaded: 5\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir.File("out")));
}

// Printing a list needs a temporary directory, taken from TMPDIR. A path that is missing and one
// that is a plain file must each fail with their own reason, and no part of the list may be
// printed.
TEST_F(CliTest, MarksAsAListWithoutATemporaryDirectoryIsRefusedWithABox) {
  WriteList("1 WRITE 0 1000 a\r\n");
  const std::string notADirectory = dir.File("plain");
  test::WriteFile(notADirectory, AsBytes("x"));
  for (const auto& [temporaries, reason] : {std::pair{dir.File("absent"), "No such file or directory"},
                                            std::pair{notADirectory, "Not a directory"}}) {
    // Set in this process because the child inherits it, and removed right after the run so that
    // nothing later in the process sees the bad path.
    setenv("TMPDIR", temporaries.c_str(), 1);
    const Result result = Run("marks --to list '" + source + "'");
    unsetenv("TMPDIR");
    EXPECT_EQ(result.status, 1) << temporaries;
    EXPECT_TRUE(result.out.empty()) << temporaries;
    // The box the window shows for a list file, and what really failed.
    EXPECT_EQ(result.err, "ErrorMessage: Cannot Open list file\nthe temporary directory " + temporaries + ": " + reason + "\n");
  }
  // An empty TMPDIR is as good as none: the system's directory is used.
  setenv("TMPDIR", "", 1);
  const Result result = Run("marks --to list '" + source + "'");
  unsetenv("TMPDIR");
  EXPECT_EQ(result.status, 0) << result.err;
  // The "\r" belongs to the list's CRLF line end; only the "\n" was taken off when the output was
  // split into lines.
  EXPECT_EQ(result.out, Lines{"1 WRITE 0 1000 a\r"});
}

// A sheet with two FILE lines would describe two sources, while the rows of a table belong to one,
// so it is refused by line number with status 1. An unknown format and a missing source are usage
// errors instead.
TEST_F(CliTest, MarksRefusalsAndUsage) {
  const std::string cue = dir.File("two.cue");
  test::WriteFile(cue, AsBytes("FILE \"a.wav\" WAVE\nFILE \"b.wav\" WAVE\n"));
  Result result = Run("marks --to labels --cue '" + cue + "' '" + source + "'");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.out.empty());
  EXPECT_EQ(result.err, "ErrorMessage: Cannot read marks file: line 2: a second FILE line\n" + cue + "\n");
  // Both the source and the sheet are bad here, and the message is about the source alone, so a
  // missing source is reported ahead of a faulty marks file.
  result = Run("marks --to labels --cue '" + cue + "' '" + dir.File("absent.wav") + "'");
  EXPECT_EQ(result.err, "ErrorMessage: Cannot Open wave file\n" + dir.File("absent.wav") + ": No such file or directory\n");
  EXPECT_EQ(Run("marks --to xml '" + source + "'").status, 2);
  EXPECT_EQ(Run("marks --to cue").status, 2);
}

// What marks prints, its own readers take back: a start before the source is kept by a CUE
// sheet's exact times and refused by a label file, naming the row; a source name that a FILE
// line cannot hold is refused; titles reach the terminal escaped.
TEST_F(CliTest, MarksWritesOnlyWhatItCanReadBack) {
  // Row 1 begins 500 ms before the source, and row 2 ends at 2147483647, the largest 32-bit signed
  // value, far past the 3 s source. The second title carries an escape character and a bell, to
  // follow them through the sheet and out again.
  WriteList("1 WRITE -500 700 early\r\n2 WRITE 700 2147483647 osc\x1b]0;owned\x07\r\n");
  Result result = Run("marks --to labels '" + source + "'");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.out.empty());
  EXPECT_EQ(result.err,
            "ErrorMessage: Cannot write labels: row 1 starts or ends before the source, which a label file cannot hold\n");

  result = Run("marks --to cue '" + source + "'");
  EXPECT_EQ(result.status, 0) << result.err;
  // Saves the sheet before the next run replaces the stdout file, then gives it back to the
  // program as its marks.
  test::WriteFile(dir.File("back.cue"), test::ReadFile(dir.File("stdout")));
  result = Run("marks --to list --cue '" + dir.File("back.cue") + "' '" + source + "'");
  EXPECT_EQ(result.status, 0) << result.err;
  // Both extreme times return unchanged through REM MS, which an INDEX could not do for a negative
  // start. The control bytes are printed as the text \x1b and \x07.
  EXPECT_EQ(result.out, (Lines{"1 WRITE -500 700 early\r", "2 WRITE 700 2147483647 osc\\x1b]0;owned\\x07\r"}));

  // A FILE line puts the name between quotes, so a quote within the name would end it early.
  const std::string quoted = dir.File("take \"1\".wav");
  std::filesystem::copy_file(source, quoted);
  // The list is copied along with the wave so that the default list is found and the name is the
  // one reason left to refuse.
  std::filesystem::copy_file(source + ".txt", quoted + ".txt");
  result = Run("marks --to cue '" + quoted + "'");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.out.empty());
  EXPECT_EQ(result.err, "ErrorMessage: Cannot write CUE sheet: the source's name holds a quote or a control "
                        "character, which a FILE line cannot hold\n");
  // A name that is not UTF-8 (a byte that is no character, a Shift-JIS name) would make the sheet
  // a file its own reader refuses.
  for (const std::string& unfit : {std::string("bad\xff.wav"), std::string("\x83\x43\x83\x93.wav")}) {
    const std::string named = dir.File(unfit);
    std::filesystem::copy_file(source, named);
    std::filesystem::copy_file(source + ".txt", named + ".txt");
    result = Run("marks --to cue '" + named + "'");
    EXPECT_EQ(result.status, 1) << unfit;
    EXPECT_TRUE(result.out.empty()) << unfit;
    EXPECT_EQ(result.err, "ErrorMessage: Cannot write CUE sheet: the source's name holds a quote or a control "
                          "character, which a FILE line cannot hold\nthe name is not UTF-8 text, which a CUE sheet of "
                          "ours is written in\n") << unfit;
  }
}

TEST_F(CliTest, ASplitThatPassesOverAWriteRowFails) {
  // One good row among three that cannot be cut: row 2 starts at 2000 and ends at 1000, row 3
  // starts at -5, and row 4 starts at 20000 ms in a source of 3000. Each must be passed over for
  // its own reason.
  WriteList("1 WRITE 0 1000 a\r\n2 WRITE 2000 1000 b\r\n3 WRITE -5 100 c\r\n4 WRITE 20000 30000 past\r\n");
  const Result result = Run("split --out '" + dir.File("out") + "' '" + source + "'");
  EXPECT_EQ(result.status, 1);
  // Standard error has a single line however many rows were passed over; the reasons stand in the
  // log on standard output.
  EXPECT_EQ(result.err, "kolbrane7-cli: not every WRITE row was written (the log names each one and why)\n");
  EXPECT_NE(std::find(result.out.begin(), result.out.end(), "+Skipped row 2 \"b\": its start is not before its end"),
            result.out.end());
  EXPECT_NE(std::find(result.out.begin(), result.out.end(), "+Skipped row 3 \"c\": its start is before the source"),
            result.out.end());
  // Wholly past the 3 s source: no file with a negative length.
  EXPECT_NE(std::find(result.out.begin(), result.out.end(), "+Skipped row 4 \"past\": its start is past the source's end"),
            result.out.end());
  EXPECT_FALSE(std::filesystem::exists(Out("past.wav")));
  // The good row is still written: status 1 here means incomplete, not that nothing was done.
  EXPECT_TRUE(std::filesystem::exists(Out("a.wav")));
}

// Follows three failures of the system's calls to their text: a missing wave, a missing list and a
// directory given as a label file. The last one uses the list file's box too, with the reason
// telling them apart.
TEST_F(CliTest, ErrorsFromTheSystemNameTheFileAndTheReason) {
  Result result = Run("info '" + dir.File("absent.wav") + "'");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "ErrorMessage: Cannot Open wave file\n" + dir.File("absent.wav") + ": No such file or directory\n");
  result = Run("split --list '" + dir.File("absent.txt") + "' '" + source + "'");
  EXPECT_EQ(result.err, "ErrorMessage: Cannot Open list file\n" + dir.File("absent.txt") + ": No such file or directory\n");
  result = Run("split --labels '" + dir.File("out") + "' '" + source + "'");
  EXPECT_EQ(result.err, "ErrorMessage: Cannot Open list file\n" + dir.File("out") + ": Is a directory\n");
}

// A name holding a terminal's escape sequence is printed as text wherever a reason line names it.
TEST_F(CliTest, PathsInReasonLinesReachNoTerminalAsEscapes) {
  // The name holds an escape character and a bell, which together would set a terminal's title. No
  // such file is made, so each run fails at opening and has to print the name.
  const std::string hostile = dir.File("\x1b]0;PWNED\x07.wav");
  // The same name as it must appear: each control byte becomes a backslash, an x and two
  // hexadecimal digits, and the printable part between them is left alone.
  const std::string shown = dir.File("\\x1b]0;PWNED\\x07.wav");
  // Covers the source of info, the list of split and the labels of marks, since each command names
  // the file it could not open.
  const std::pair<std::string, std::string> cases[] = {
      {"info '" + hostile + "'", "ErrorMessage: Cannot Open wave file\n" + shown + ": No such file or directory\n"},
      {"split --list '" + hostile + "' '" + source + "'",
       "ErrorMessage: Cannot Open list file\n" + shown + ": No such file or directory\n"},
      {"marks --to cue --labels '" + hostile + "' '" + source + "'",
       "ErrorMessage: Cannot Open list file\n" + shown + ": No such file or directory\n"}};
  for (const auto& [arguments, box] : cases) {
    const Result result = Run(arguments);
    EXPECT_EQ(result.status, 1) << arguments;
    EXPECT_EQ(result.err, box) << arguments;
  }
}

// Nothing the files or the command line hold reaches the terminal raw: a chunk id of escape
// bytes, a path with a control character or bytes that are no UTF-8, in the log and in boxes.
TEST_F(CliTest, NoRawByteReachesTheTerminal) {
  test::WaveRecipe recipe;
  // The literal is in two pieces because a hexadecimal escape takes all the hex digits that follow
  // it: "\x9b1" would be read as one escape. Together they are the four bytes 9B, 1, m and FF, the
  // id of an empty chunk.
  recipe.chunksBeforeFmt = {{"\x9b" "1m\xff", {}}};
  recipe.chunksBeforeData = {{"\x1b[2J", {1, 2, 3, 4}}};
  recipe.data = test::CountingData(17640);
  // Mixes control characters with FF and FE, which cannot occur in UTF-8, so both kinds of
  // unprintable byte are met in one path.
  const std::string hostile = dir.File("\x1b]0;x\x07\xff\xfe.wav");
  test::WriteFile(hostile, test::BuildWave(recipe));
  WriteList("");
  test::WriteFile(hostile + ".txt", AsBytes("1 WRITE 0 10 a\r\n"));
  // In turn: a good header with strange chunk ids, a split that logs and writes, a file that does
  // not exist, and an unknown command word. They cover the log, the boxes and the usage error.
  for (const std::string& arguments : {"info '" + hostile + "'", "split --out '" + dir.File("out") + "' '" + hostile + "'",
                                       "info '" + hostile + "x'", std::string("nosuch\x1b[2J\xff")}) {
    const Result result = Run(arguments);
    std::string printed = result.err;
    for (const std::string& line : result.out) printed += line + "\n";
    for (const char c : printed) {
      // Plain char may be signed, and a byte such as FF would then compare as negative and not as
      // 255.
      const auto byte = static_cast<unsigned char>(c);
      // Allows the newline and the printable ASCII range from the space to the tilde. Tabs, DEL
      // and all bytes from 80 up would fail the test.
      EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte < 0x7F)) << arguments << ": " << printed;
    }
  }
  const Result info = Run("info '" + hostile + "'");
  // The loop above would also pass if the ids were dropped, so these lines check that they are
  // shown in escaped form. The skipped chunk's line ends in 0, its size.
  EXPECT_NE(std::find(info.out.begin(), info.out.end(), "\\x1b[2J"), info.out.end());
  EXPECT_NE(std::find(info.out.begin(), info.out.end(), "+skip \\x9b1m\\xff 0"), info.out.end());
  EXPECT_EQ(Run("info '" + hostile + "x'").err, "ErrorMessage: Cannot Open wave file\n" +
                                                      dir.File("\\x1b]0;x\\x07\\xff\\xfe.wavx") + ": No such file or directory\n");
}

// A read that fails is no end of file: the run stops with the file and the reason, and writes
// nothing. Reading a process's own memory at offset 0 fails with EIO.
TEST_F(CliTest, AReadErrorOnTheListOrMarksFileFailsTheRun) {
  // In the child, /proc/self/mem is the program's own memory: opening it works and the first read
  // fails. That separates a read error from the failed opens tested elsewhere, and treating it as
  // the end of the file would look like an empty list.
  const std::pair<std::string, std::string> cases[] = {
      {"split --list /proc/self/mem --out '" + dir.File("out") + "' '" + source + "'",
       "ErrorMessage: Cannot Read list file\n/proc/self/mem: Input/output error\n"},
      {"split --labels /proc/self/mem --out '" + dir.File("out") + "' '" + source + "'",
       "ErrorMessage: Cannot read marks file\n/proc/self/mem: Input/output error\n"},
      {"marks --to labels --labels /proc/self/mem '" + source + "'",
       "ErrorMessage: Cannot read marks file\n/proc/self/mem: Input/output error\n"}};
  for (const auto& [arguments, box] : cases) {
    const Result result = Run(arguments);
    EXPECT_EQ(result.status, 1) << arguments;
    EXPECT_EQ(result.err, box) << arguments;
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("out"))) << arguments;
  }
}

TEST_F(CliTest, AListLineCutShortStopsBeforeAnythingIsWritten) {
  WriteList("1 WRITE 0 1000 a\r\n2 WRITE 0\r\n3 WRITE 1000 2000 b\r\n");
  const Result result = Run("split --out '" + dir.File("out") + "' '" + source + "'");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "ErrorMessage: Cannot Read list file: line 2\n");
  // The log holds the list's path alone: it was logged before its lines were read, and nothing of
  // the split followed.
  EXPECT_EQ(result.out, Lines{source + ".txt"});
  EXPECT_TRUE(std::filesystem::is_empty(dir.File("out")));
}

// Two paths that cannot serve as a list. /dev/zero opens and gives zero bytes without end and
// without a newline, so reading its first line must have a limit or the run would not finish. A
// directory fails with the system's reason.
TEST_F(CliTest, UnboundedOrMissingListFilesAreRefused) {
  std::filesystem::create_directory(dir.File("folder"));
  for (const auto& [list, box] : {std::pair{std::string("/dev/zero"), std::string("ErrorMessage: Cannot Read list file: line 1\n")},
                                  std::pair{dir.File("folder"), "ErrorMessage: Cannot Open list file\n" + dir.File("folder") +
                                                                    ": Is a directory\n"}}) {
    const Result result = Run("split --list '" + list + "' --out '" + dir.File("out") + "' '" + source + "'");
    EXPECT_EQ(result.status, 1) << list;
    EXPECT_EQ(result.err, box);
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("out")));
  }
}

TEST_F(CliTest, AUtf8ListFileNamesTheSegmentsInUtf8) {
  // The first three bytes are the UTF-8 byte order mark. They stand in a literal of their own
  // because the digit 1 after them would otherwise be taken into the \xBF escape. The mark must
  // not end up in the first row's number.
  WriteList("\xEF\xBB\xBF" "1 WRITE 0 1000 イントロ\r\n2 WRITE 1000 2000 一曲目\r\n");
  const Result result = Run("split --out '" + dir.File("out") + "' '" + source + "'");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(std::filesystem::exists(Out("イントロ.wav")));
  EXPECT_TRUE(std::filesystem::exists(Out("一曲目.wav")));
}

// The title becomes a file name, so one with control characters is refused. Row 1 then gets a box
// with the title escaped, while row 2 is still written and the status is 1.
TEST_F(CliTest, ATitleWithAControlCharacterIsRefusedAndNotPrinted) {
  WriteList("1 WRITE 0 1000 \x1b]0;owned\x07\r\n2 WRITE 1000 2000 fine\r\n");
  const Result result = Run("split --out '" + dir.File("out") + "' '" + source + "'");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "エラー: 出力ファイルがオープンできません。\nError: The output file cannot be opened.\nrow 1 \"\\x1b]0;owned\\x07\": the title cannot name a "
                        "file in the output directory\n");
  for (const std::string& line : result.out) EXPECT_EQ(line.find_first_of("\x1b\x07"), std::string::npos) << line;
  // Exactly one entry, counted by walking the folder to its end: nothing was left under any form
  // of the refused title.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("out")), {}), 1);
  EXPECT_TRUE(std::filesystem::exists(Out("fine.wav")));
}

TEST_F(CliTest, AHeaderClaimingGigabytesYieldsOnlyWhatTheFileHolds) {
  test::Bytes bytes = test::ReadFile(source);
  // Keeps the 44 byte header and the first 8000 bytes of sound, about 45 ms, while the header
  // still describes the whole 3 s.
  bytes.resize(44 + 8000);
  // Bytes 40 to 43 are the data chunk's size, least significant byte first, so four FF bytes claim
  // 4294967295.
  for (int i = 0; i < 4; ++i) bytes[40 + i] = 0xFF;  // 4 GiB of data claimed
  const std::string tiny = dir.File("tiny.wav");
  test::WriteFile(tiny, bytes);
  // The row asks for 9999 ms, far more than the 45 ms there are, so the segment must be clipped to
  // the file itself and not to the header's claim. The line ends in a bare newline, which the list
  // reader accepts as well as CRLF.
  test::WriteFile(tiny + ".txt", test::Bytes{'1', ' ', 'W', 'R', 'I', 'T', 'E', ' ', '0', ' ', '9', '9', '9', '9', ' ', 'a', '\n'});
  Result result = Run("split --out '" + dir.File("out") + "' '" + tiny + "'");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(test::ReadFile(Out("a.wav")).size(), 44u + 8000u);
  // The plain join and the sine join size their output separately, so both are tried: two inputs
  // of 8000 bytes must give 16000 either way.
  for (const char* flags : {"", "--sine "}) {
    // Removes the file of the pass before, so that the size checked below is of a file this pass
    // wrote.
    std::filesystem::remove(dir.File("j.wav"));
    result = Run(std::string("join ") + flags + "'" + dir.File("j.wav") + "' '" + tiny + "' '" + tiny + "'");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(test::ReadFile(dir.File("j.wav")).size(), 44u + 16000u);
  }
}

// The frequency 1e308 is itself finite and passes the option check, so this is a failed run with
// status 1 and not a usage error.
TEST_F(CliTest, ASineWithNoFiniteSampleIsRefusedBeforeWriting) {
  test::WaveRecipe recipe;
  // At one sample a second the rate does not bring the number down: 2 pi times 1e308 is about
  // 6.3e308, beyond the largest double of about 1.8e308, so the angle overflows to infinity.
  recipe.sampleRate = 1;
  recipe.channels = 1;
  recipe.data = test::CountingData(100);
  test::WriteFile(dir.File("slow.wav"), test::BuildWave(recipe));
  const Result result = Run("join --sine --freq 1e308 '" + dir.File("j.wav") + "' '" + dir.File("slow.wav") + "'");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "ErrorMessage: Cannot make the sine wave: the frequency must not be 0 and every number must be finite\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("j.wav")));
}

// Three tones between silences, on block edges: 0.4-2.4 s, 4.4-5.9 s and 8.0-9.2 s of 10 s.
std::string WriteThreeTones(const test::TempDir& dir) {
  // Shared by the detection tests. The stretches add up to 10000 ms, and the silences between the
  // tones are 2000 and 2100 ms, close enough in length for a minimum silence between them to tell
  // them apart.
  const std::string path = dir.File("tones.wav");
  test::WriteFile(path, test::RecipeWave({{test::Quiet(400), test::Tone(2000), test::Quiet(2000), test::Tone(1500),
                                           test::Quiet(2100), test::Tone(1200), test::Quiet(800)}}));
  return path;
}

// Takes detection through to its use: the rows printed, the list saved, the window loading that
// list, and split cutting by it.
TEST_F(CliTest, DetectPrintsProposalsAndWritesTheListSplitReads) {
  const std::string tones = WriteThreeTones(dir);
  const Result detected = Run("detect --pad 100 --write-list '" + tones + "'");
  EXPECT_EQ(detected.status, 0) << detected.err;
  // Each tone is widened by the 100 ms pad on both sides: 400 to 2400 becomes 300 to 2500. The
  // rows go to standard output and the summary to standard error, so the output can be used as a
  // list as it stands.
  EXPECT_EQ(detected.out, (Lines{"1 WRITE 300 2500 01", "2 WRITE 4300 6000 02", "3 WRITE 7900 9300 03"}));
  EXPECT_NE(detected.err.find("3 segments, 0 short sounds dropped"), std::string::npos) << detected.err;
  const test::Bytes list = test::ReadFile(tones + ".txt");
  EXPECT_EQ(std::string(list.begin(), list.end()),
            "1 WRITE 300 2500 01\r\n2 WRITE 4300 6000 02\r\n3 WRITE 7900 9300 03\r\n");

  test::FakeToolkit toolkit;
  toolkit.openFileName = tones;
  EditorState state;
  OpenSourceListFile(state.MarkRow, toolkit);
  // Rows count from 0 here, so row 2 is the third, whose end is 9200 + 100.
  EXPECT_EQ(toolkit.CellText(kEndColumn, 2), "9300");
  EXPECT_EQ(state.MarkRow, 3);

  EXPECT_EQ(Run("split --out '" + dir.File("out") + "' '" + tones + "'").status, 0);
  // The first row lasts 2500 - 300 = 2200 ms, which is 388080 bytes of sound after the header.
  EXPECT_EQ(std::filesystem::file_size(Out("01.wav")), 44u + 2200 * 176400 / 1000);
}

// A list may hold rows edited by hand, so --write-list must leave an existing one as it was. The
// word "keep" shows that its bytes are untouched, and with --overwrite the three rows take its
// place.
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
  // The tones last 2000, 1500 and 1200 ms with silences of 2000 and 2100 ms between them. The
  // limits below are chosen to fall between these numbers.
  const std::string tones = WriteThreeTones(dir);
  // Silences of at least 2.1 s only: the first two tones become one segment.
  EXPECT_EQ(Run("detect --min-silence 2050 --pad 0 '" + tones + "'").out,
            (Lines{"1 WRITE 400 5900 01", "2 WRITE 8000 9200 02"}));
  // Segments of at least 1.3 s only: the last tone joins the one before it, through the silence
  // (of 2.1 s, near with silences of 1.5 s counting).
  const Result longOnly = Run("detect --min-length 1300 --min-silence 1500 --pad 0 '" + tones + "'");
  // The last tone has 1200 ms, under the minimum of 1300. Joined to the second it gives 4400 to
  // 9200, with the silence between them inside the segment.
  EXPECT_EQ(longOnly.out, (Lines{"1 WRITE 400 2400 01", "2 WRITE 4400 9200 02"}));
  // With silences of 1 s counting, 2.1 s is far: the last tone is dropped, and the log says so.
  const Result far = Run("detect --min-length 1300 --min-silence 1000 --pad 0 '" + tones + "'");
  // The only change from the run before is the minimum silence, 1000 for 1500, so what counts as
  // near depends on that option.
  EXPECT_EQ(far.out, (Lines{"1 WRITE 400 2400 01", "2 WRITE 4400 5900 02"}));
  EXPECT_NE(far.err.find("dropped 8000 - 9200 ms: shorter than the minimum segment and far from any other sound"),
            std::string::npos)
      << far.err;
  // Two tracks: the cut at the longest silence.
  EXPECT_EQ(Run("detect --tracks 2 --pad 0 '" + tones + "'").out,
            (Lines{"1 WRITE 400 5900 01", "2 WRITE 8000 9200 02"}));
  // Fewer tracks than asked for is no success: the proposals are printed, the status is 1.
  const Result tooFew = Run("detect --tracks 5 --pad 0 '" + tones + "'");
  // Two silences make three segments at most, fewer than the five asked for. Status 1 lets a
  // script notice, while the three rows are still there to be used.
  EXPECT_EQ(tooFew.status, 1);
  EXPECT_EQ(tooFew.out.size(), 3u);
  EXPECT_NE(tooFew.err.find("only 2 silences found for 5 tracks: 3 segments"), std::string::npos) << tooFew.err;
}

// Each way of finding nothing must be told apart, since the remedy differs: a lower threshold, a
// shorter minimum, or none because the file is silent.
TEST_F(CliTest, DetectSaysWhyNothingWasFound) {
  const std::string tones = WriteThreeTones(dir);
  const Result quiet = Run("detect --threshold -3 --write-list '" + tones + "'");
  EXPECT_EQ(quiet.status, 1);
  EXPECT_TRUE(quiet.out.empty());
  // The tones reach -6.0 dB, under the typed threshold of -3, so the whole 10000 ms counts as one
  // silence. The levels in the message show how far off the threshold was.
  EXPECT_NE(quiet.err.find("no segment found: every block is below the threshold of -3 dB; levels -inf to -6.0 dB, "
                           "longest silence 10000 ms"),
            std::string::npos)
      << quiet.err;
  EXPECT_FALSE(std::filesystem::exists(tones + ".txt"));

  // The stretches of one recording, the options to run it with, and the reason that must be given.
  struct Case {
    std::vector<test::Stretch> stretches;
    std::string arguments;
    std::string why;
  };
  // Digital silence has a level of minus infinity, so even -1000 dB is above it. 200 dB is beyond
  // any sample. The burst of 20 ms is within the 50 ms that counts as a click, and the tone of 200
  // ms is longer than a click but under the 300 ms minimum.
  for (const Case& c : {Case{{test::Quiet(3000)}, "--threshold -1000", "every sample is zero (digital silence)"},
                        Case{{test::Quiet(1000), test::Tone(1000), test::Quiet(1000)}, "--threshold 200",
                             "every block is below the threshold of 200 dB"},
                        Case{{test::Quiet(1000), test::Noise(20, -10), test::Quiet(1000)}, "",
                             "only clicks reach the threshold of -80 dB (loud for at most 50 ms)"},
                        Case{{test::Quiet(4000), test::Tone(200), test::Quiet(4000)}, "",
                             "every sound is shorter than the minimum segment of 300 ms and far from any other"}}) {
    test::WriteFile(dir.File("why.wav"), test::RecipeWave({c.stretches}));
    const Result result = Run("detect " + c.arguments + " '" + dir.File("why.wav") + "'");
    EXPECT_EQ(result.status, 1) << c.why;
    // The semicolon after the reason is part of the match, so a longer reason that merely starts
    // the same way does not pass.
    EXPECT_NE(result.err.find("no segment found: " + c.why + ";"), std::string::npos) << result.err;
  }

  const Result missing = Run("detect '" + dir.File("absent.wav") + "'");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("ErrorMessage: Cannot Open wave file"), std::string::npos);
}

TEST_F(CliTest, EachCommandsHelpGoesToStandardOutputWithStatusZero) {
  // A command line and the first line that it must print. The first line is enough to tell which
  // of the usage texts was chosen.
  struct Case {
    const char* arguments;
    std::string firstLine;
  };
  // What info, split and join print: they share the general usage, while marks and detect have
  // texts of their own.
  const std::string program = "Usage: kolbrane7-cli info [--json] FILE...";
  const std::string marks =
      "Usage: kolbrane7-cli marks --to labels|cue|list [--list FILE | --labels FILE | --cue FILE | --from markers] "
      "SOURCE";
  const std::string detect =
      "Usage: kolbrane7-cli detect [--threshold auto|DB] [--min-silence MS] [--min-length MS] [--pad MS]";
  // Help is answered as soon as it is met, so an unknown option or a bad threshold after it does
  // no harm. It is also found after an operand, and --he is enough to name it.
  for (const Case& help : {Case{"info --help", program}, Case{"info -h x.wav", program}, Case{"split -h", program},
                           Case{"join out.wav --help", program}, Case{"marks --help", marks},
                           Case{"marks -h --bogus", marks}, Case{"marks --to labels x.wav --help", marks},
                           Case{"detect --help", detect}, Case{"detect --he", detect},
                           Case{"detect --help --threshold loud x.wav", detect}}) {
    const Result result = Run(help.arguments);
    EXPECT_EQ(result.status, 0) << help.arguments;
    ASSERT_FALSE(result.out.empty()) << help.arguments;
    EXPECT_EQ(result.out.front(), help.firstLine) << help.arguments;
    EXPECT_EQ(result.err, "") << help.arguments;
  }
}

// Options may be abbreviated, take their value after '=', follow the operand, and end at "--";
// with POSIXLY_CORRECT set they end at the first operand instead.
TEST_F(CliTest, OptionsAreTakenInEveryGnuSpelling) {
  WriteList("1 WRITE 0 1000 a\r\n");
  // The working directory belongs to the whole process, so it is kept here and put back at the end
  // for the tests that follow.
  const std::filesystem::path previous = std::filesystem::current_path();
  // The child starts in this directory, which lets the command lines below use plain names such as
  // take.wav.
  std::filesystem::current_path(dir.path());
  // A name that begins with a dash can be told from options only by "--" before it, which one of
  // the spellings below relies on.
  std::filesystem::copy_file(source, dir.File("-take.wav"));
  std::filesystem::copy_file(source + ".txt", dir.File("-take.wav.txt"));
  const Lines labels{"0.000000\t1.000000\ta"};
  // All seven must print the same row. --t can mean only --to, and --li only --list, since
  // --labels parts from it at the second letter.
  for (const char* arguments : {"marks --to labels take.wav", "marks take.wav --to labels", "marks --t labels take.wav",
                                "marks --to=labels take.wav", "marks --to labels -- take.wav",
                                "marks --to labels -- -take.wav", "marks --to labels --li take.wav.txt take.wav"}) {
    const Result result = Run(arguments);
    EXPECT_EQ(result.status, 0) << arguments << ": " << result.err;
    EXPECT_EQ(result.out, labels) << arguments;
  }
  WriteThreeTones(dir);
  // The values are those of the parameter test, where 2050 ms skips the first silence, so the rows
  // also show that the number reached its option in each spelling.
  for (const char* arguments : {"detect --min-s=2050 --pa 0 tones.wav", "detect tones.wav --min-silence 2050 --pad=0",
                                "detect --pad 0 --min-silence 2050 -- tones.wav"}) {
    const Result result = Run(arguments);
    EXPECT_EQ(result.status, 0) << arguments << ": " << result.err;
    EXPECT_EQ(result.out, (Lines{"1 WRITE 400 5900 01", "2 WRITE 8000 9200 02"})) << arguments;
  }
  // The same file without "--" before it: the name is read as options and the run ends as a usage
  // error.
  EXPECT_EQ(Run("marks --to labels -take.wav").status, 2);
  setenv("POSIXLY_CORRECT", "1", 1);
  // Reading of options stops at take.wav, so --to is not seen and the command lacks its format.
  // With the options first, the next run works as before.
  EXPECT_EQ(Run("marks take.wav --to labels").status, 2);
  EXPECT_EQ(Run("marks --to labels take.wav").out, labels);
  unsetenv("POSIXLY_CORRECT");
  std::filesystem::current_path(previous);
}

// x.wav does not exist, so status 2 and not 1 shows that the values are checked before the file is
// opened. 1e999 is too large for a double, and the minimum silence must be at least 1 although a
// pad of 0 is allowed.
TEST_F(CliTest, DetectUsageErrors) {
  for (const char* arguments :
       {"detect", "detect --threshold loud x.wav", "detect --pad 1.5 x.wav", "detect --bogus x.wav",
        "detect a.wav b.wav", "detect --min-silence 0 x.wav", "detect --min-silence -10 x.wav",
        "detect --threshold 1e999 x.wav", "detect --tracks 0 x.wav", "detect --to wav x.wav"}) {
    EXPECT_EQ(Run(arguments).status, 2) << arguments;
  }
  EXPECT_NE(Run("detect --min-silence 0 x.wav").err.find("the minimum silence must be at least 1 ms"),
            std::string::npos);
}

// Detection can print the same formats as marks. With no pad, the rows are the edges of the tones
// themselves.
TEST_F(CliTest, DetectPrintsLabelsAndCueSheets) {
  const std::string tones = WriteThreeTones(dir);
  EXPECT_EQ(Run("detect --to labels --pad 0 '" + tones + "'").out,
            (Lines{"0.400000\t2.400000\t01", "4.400000\t5.900000\t02", "8.000000\t9.200000\t03"}));
  const Result cue = Run("detect --to cue --pad 0 '" + tones + "'");
  EXPECT_EQ(cue.status, 0) << cue.err;
  ASSERT_FALSE(cue.out.empty());
  EXPECT_EQ(cue.out.front(), "FILE \"tones.wav\" WAVE");
  EXPECT_NE(std::find(cue.out.begin(), cue.out.end(), "    TITLE \"03\""), cue.out.end()) << cue.err;
  // The sheet gives split the same rows.
  std::string text;
  for (const std::string& line : cue.out) text += line + "\n";
  test::WriteFile(dir.File("tones.cue"), test::Bytes(text.begin(), text.end()));
  // The sheet keeps the ends at 2.4 and 5.9 s, where the starts alone would stretch each track to
  // the next one.
  EXPECT_EQ(Run("marks --to labels --cue '" + dir.File("tones.cue") + "' '" + tones + "'").out,
            (Lines{"0.400000\t2.400000\t01", "4.400000\t5.900000\t02", "8.000000\t9.200000\t03"}));
}

// More proposals than a list file's 100 rows: a list, printed or saved, is refused naming the
// count, with nothing printed and no list written; a label file and a CUE sheet take them all.
TEST_F(CliTest, DetectTakesMoreProposalsThanAListFileHoldsOnlyAsLabelsOrCue) {
  std::vector<test::Stretch> stretches;
  // Tones of 400 ms pass the 300 ms minimum, and silences of 300 ms count because the runs set the
  // minimum silence to 200. That gives 101 segments, one more than a list holds.
  for (int i = 0; i < 101; ++i) stretches.insert(stretches.end(), {test::Tone(400), test::Quiet(300)});
  const std::string path = dir.File("many.wav");
  // 8000 Hz in one channel keeps this recording of more than 70 s small.
  test::WriteFile(path, test::RecipeWave({stretches, 8000, 1}));
  // The first run would print a list, which is the default format. The second prints labels but
  // also saves a list, and the limit on the list must stop the labels too.
  for (const char* asList : {"", "--write-list --to labels"}) {
    const Result result = Run("detect --min-silence 200 " + std::string(asList) + " '" + path + "'");
    EXPECT_EQ(result.status, 1) << asList;
    EXPECT_TRUE(result.out.empty()) << asList;
    EXPECT_NE(result.err.find("ErrorMessage: Cannot Save list file: 101 rows, more than its 100\n"
                              "101 rows: the list file holds 100; --to labels or --to cue prints them all\n"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(std::filesystem::exists(path + ".txt")) << asList;
  }
  const Result labels = Run("detect --min-silence 200 --to labels '" + path + "'");
  EXPECT_EQ(labels.status, 0) << labels.err;
  ASSERT_EQ(labels.out.size(), 101u);
  // Takes the text from the last tab on. The titles are numbers of at least two digits, 01 and up,
  // and grow to three here without being cut.
  EXPECT_EQ(labels.out.back().substr(labels.out.back().rfind('\t')), "\t101");
}

// A noise floor just under a typed threshold makes one segment of everything: said, exit 1;
// the automatic threshold finds the cut.
TEST_F(CliTest, DetectReportsOneSegmentAtTheNoiseFloor) {
  const std::string path = dir.File("hiss.wav");
  // The last value puts a noise floor of -47 dB under the whole recording, so the 2000 ms in the
  // middle are quiet but not silent.
  test::WriteFile(path, test::RecipeWave({{test::Tone(3000), test::Quiet(2000), test::Tone(3000)}, 44100, 2, 16, -47}));
  const Result typed = Run("detect --threshold -48 --write-list '" + path + "'");
  EXPECT_EQ(typed.status, 1);
  // At -48 dB even the noise is above the threshold, by 1 dB, so no block counts as silence. The
  // message names both numbers and the run saves no list, as one segment over the whole file is no
  // result to split by.
  EXPECT_NE(typed.err.find("no cut found: one segment covers 100% of the file, and the noise floor of -47.0 dB lies "
                           "within 10 dB of the threshold of -48 dB"),
            std::string::npos)
      << typed.err;
  EXPECT_FALSE(std::filesystem::exists(path + ".txt"));

  const Result automatic = Run("detect --pad 0 '" + path + "'");
  EXPECT_EQ(automatic.status, 0) << automatic.err;
  EXPECT_EQ(automatic.out, (Lines{"1 WRITE 0 3000 01", "2 WRITE 5000 8000 02"}));
  // The automatic threshold is set from the measured floor, here 6 dB above it, so the noise falls
  // under it and the tones stay over it.
  EXPECT_NE(automatic.err.find("threshold -41 dB (auto, noise floor -47.0 dB)"), std::string::npos) << automatic.err;
}

// Every silence between sounds is listed with what became of it, and the floor's place is said.
TEST_F(CliTest, DetectListsEveryCandidateGap) {
  const std::string path = dir.File("gaps.wav");
  // The edges lie at 400, 2400, 2900, 4400, 6500 and 7700 ms, and the recording ends at 8500. One
  // silence between tones is short and one is long, to get both verdicts.
  test::WriteFile(path, test::RecipeWave({{test::Quiet(400), test::Tone(2000), test::Quiet(500), test::Tone(1500),
                                           test::Quiet(2100), test::Tone(1200), test::Quiet(800)}}));
  const Result result = Run("detect --gaps --pad 0 '" + path + "'");
  EXPECT_EQ(result.status, 0) << result.err;
  // The 500 ms silence is under the default minimum, so the first two tones stay one row from 400
  // to 4400.
  EXPECT_EQ(result.out, (Lines{"1 WRITE 400 4400 01", "2 WRITE 6500 7700 02"}));
  for (const char* line :
       {"noise floor measured over 260 quiet blocks of 400 - 7700 ms (400 ms before and 800 ms after the recording "
        "left out)",
        "gap 2400 ms, 500 ms long, peak digital silence below the threshold, energy -inf dB: not cut: shorter than the "
        "minimum silence",
        "gap 4400 ms, 2100 ms long, peak digital silence below the threshold, energy -inf dB: cut"}) {
    EXPECT_NE(result.err.find(line), std::string::npos) << line << "\n" << result.err;
  }
}

// Segments padded to the middle of a silence that falls between two milliseconds touch; they
// never overlap by the millisecond each is rounded outward by.
TEST_F(CliTest, DetectRowsNeverOverlap) {
  const std::string path = dir.File("touching.wav");
  // The silences run from 1000 to 2010 and from 3010 to 4020 ms, with their middles at 1505 and
  // 3515.
  test::WriteFile(path, test::RecipeWave({{test::Tone(1000), test::Quiet(1010), test::Tone(1000), test::Quiet(1010),
                                           test::Tone(1000)}}));
  const Result result = Run("detect --pad 1000 '" + path + "'");
  EXPECT_EQ(result.status, 0) << result.err;
  // The pad of 1000 ms is more than half of either silence, so it stops at the middle. Each row
  // then starts at the very millisecond where the one before it ends.
  EXPECT_EQ(result.out, (Lines{"1 WRITE 0 1505 01", "2 WRITE 1505 3515 02", "3 WRITE 3515 5020 03"}));
}

// A recording without silence: no cut, said with its real reason and no advice to use the
// automatic threshold that was used; asked for tracks, the same, and status 1 both ways.
TEST_F(CliTest, DetectWithoutSilenceSaysNoCutFound) {
  const std::string path = dir.File("mix.wav");
  // The stretches follow one another without a pause, and the quieter part in the middle lasts
  // just 300 ms.
  test::WriteFile(path, test::RecipeWave({{test::Tone(4000), test::Noise(300, -30), test::Tone(4000, -12)}}));
  // Asking for two tracks must not force a cut where there is no silence, so both runs end alike.
  for (const char* arguments : {"", "--tracks 2 "}) {
    const Result result = Run(std::string("detect ") + arguments + "'" + path + "'");
    EXPECT_EQ(result.status, 1) << arguments;
    EXPECT_NE(result.err.find("no cut found: one segment covers 100% of the file"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("automatic threshold of -20 dB"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("the automatic one"), std::string::npos) << result.err;
  }
}

// A header whose rate makes the source longer than a row's milliseconds: an error, no abort.
TEST_F(CliTest, DetectRefusesASourceLongerThanTheRowsCanHold) {
  test::WaveRecipe slow;
  slow.channels = 1;
  slow.sampleRate = 1;
  slow.bitsPerSample = 8;
  // One byte a second at this rate and width, so 2300000 bytes last 2300000000 ms, above the
  // 2147483647 that a row can hold. The value 128 is the middle level of unsigned 8-bit sound.
  slow.data.assign(2300000, 128);
  const std::string path = dir.File("slow.wav");
  test::WriteFile(path, test::BuildWave(slow));
  const Result result = Run("detect '" + path + "'");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("Cannot find silence: the source is longer than 2147483647 ms"), std::string::npos)
      << result.err;
}

// Inputs that would give a run with nothing done, or a row quietly dropped, fail with a word.
struct QuietCase {
  // Becomes the end of the test's name, so it follows the same rule as the name of a UsageCase.
  const char* name;
  std::string file;  // written as `input` when not empty
  // A function and not a string, because the paths are known only once the fixture has made its
  // directory, which is after the table of cases is built.
  std::function<std::string(const std::string& input, const std::string& source)> arguments;
  std::string err;  // "{input}" and "{source}" stand for the paths
  std::string logLine;  // a line the log must hold, when not empty
};

// Joins the fixture with one QuietCase for each test.
class NoQuietSuccess : public CliTest, public testing::WithParamInterface<QuietCase> {};

// Writes the input if the case has one, runs the command, and looks for the expected text within
// standard error and, where given, for one whole line in the log.
TEST_P(NoQuietSuccess, FailsAndSaysWhy) {
  const QuietCase& quiet = GetParam();
  const std::string input = dir.File("input");
  // A case with no text leaves the input missing, so an empty file has to come from elsewhere: the
  // empty label case uses /dev/null.
  if (!quiet.file.empty()) test::WriteFile(input, test::Bytes(quiet.file.begin(), quiet.file.end()));
  const Result result = Run(quiet.arguments(input, source));
  EXPECT_EQ(result.status, 1);
  std::string err = quiet.err;
  for (const auto& [word, path] : {std::pair<std::string, std::string>{"{input}", input}, {"{source}", source}}) {
    // Replaces the word until none is left, starting the search afresh each time. It ends because
    // the paths put in do not contain the word they replace.
    for (std::size_t at; (at = err.find(word)) != std::string::npos;) err.replace(at, word.size(), path);
  }
  EXPECT_NE(result.err.find(err), std::string::npos) << result.err;
  if (!quiet.logLine.empty()) {
    EXPECT_NE(std::find(result.out.begin(), result.out.end(), quiet.logLine), result.out.end());
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "out"));
}

// Quotes a path for sh, where nothing between single quotes has a special meaning. The path must
// not hold a single quote itself.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

INSTANTIATE_TEST_SUITE_P(
    Cli, NoQuietSuccess,
    testing::Values(
        QuietCase{"labelEndingBeforeItStarts", "2.000000\t1.000000\tback\n",
                  [](const std::string& input, const std::string& source) {
                    // The label runs backwards, from 2 s to 1 s. It is kept as a row and passed
                    // over at the split, so the log can name it.
                    return "split --out out --labels " + Quoted(input) + " " + Quoted(source);
                  },
                  "not every WRITE row was written", "+Skipped row 1 \"back\": its start is not before its end"},
        QuietCase{"cueRemMsEndingBeforeItStarts",
                  "FILE \"take.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"back\"\n    REM MS 2000 1000\n"
                  "    INDEX 01 00:02:00\n",
                  [](const std::string& input, const std::string& source) {
                    // Here the REM MS line gives an end before the start although the INDEX is in
                    // order, so the exact times are what the row is built from.
                    return "split --out out --cue " + Quoted(input) + " " + Quoted(source);
                  },
                  "not every WRITE row was written", "+Skipped row 1 \"back\": its start is not before its end"},
        QuietCase{"emptyLabelFile", "",
                  [](const std::string&, const std::string& source) {
                    return "split --out out --labels /dev/null " + Quoted(source);
                  },
                  "ErrorMessage: Cannot read marks file: /dev/null: no label, so it gives no rows\n", ""},
        QuietCase{"labelFileOfBlankLines", "\n  \n\t\n",
                  [](const std::string& input, const std::string& source) {
                    // Lines of spaces and tabs are not labels. A file with nothing else is refused
                    // just as an empty one is.
                    return "split --out out --labels " + Quoted(input) + " " + Quoted(source);
                  },
                  "ErrorMessage: Cannot read marks file: {input}: no label, so it gives no rows\n", ""},
        QuietCase{"emptyListFileByName", "\r\n\r\n",
                  [](const std::string& input, const std::string& source) {
                    // Two blank lines give no row, and a list without rows is an error and not a
                    // split that writes nothing and succeeds.
                    return "split --out out --list " + Quoted(input) + " " + Quoted(source);
                  },
                  "ErrorMessage: Cannot Read list file: {input} holds no row\n", ""},
        QuietCase{"writeRowAtTheSourcesEnd", "1 WRITE 3000 4000 end\r\n",
                  [](const std::string& input, const std::string& source) {
                    // The row starts at 3000 ms, exactly the length of the source, so no sound is
                    // left for it. The reason reads "at" the end here, where a later start is
                    // called "past" it.
                    return "split --out out --list " + Quoted(input) + " " + Quoted(source);
                  },
                  "not every WRITE row was written", "+Skipped row 1 \"end\": its start is at the source's end"},
        QuietCase{"marksOfAMissingSource", "",
                  [](const std::string& input, const std::string&) { return "marks --to list " + Quoted(input + ".wav"); },
                  "ErrorMessage: Cannot Open wave file\n{input}.wav: No such file or directory\n", ""},
        QuietCase{"marksOfATextSource", "1 WRITE 0 100 a\r\n",
                  [](const std::string& input, const std::string&) {
                    // One text file serves as both list and source: it is a good list, so the
                    // refusal can come only from its not being a wave file.
                    return "marks --to list --list " + Quoted(input) + " " + Quoted(input);
                  },
                  "ErrorMessage: not a wave file: {input}\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A FIFO given to info is refused at once, as every other command refuses one, not waited on.
TEST_F(CliTest, InfoRefusesAFifoAtOnce) {
  // Nothing ever writes to this pipe, so a plain open for reading would wait for a writer and the
  // test would hang instead of failing.
  const std::string fifo = dir.File("pipe.wav");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // The pipe comes first, so the source is reached only if the refusal does not end the run. The
  // status is still 1 for the one file that failed.
  const Result result = Run("info '" + fifo + "' '" + source + "'");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "ErrorMessage: Cannot Open wave file\n" + fifo + ": not a regular file\n");
  EXPECT_NE(std::find(result.out.begin(), result.out.end(), "WAVE"), result.out.end());  // the next file is read
}

// Compares all of standard error, so it also fails if detect adds a summary or a reason for
// finding nothing after the box.
TEST_F(CliTest, DetectOfAMissingFileNamesItAndTheReason) {
  const Result result = Run("detect '" + dir.File("absent.wav") + "'");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "ErrorMessage: Cannot Open wave file\n" + dir.File("absent.wav") + ": No such file or directory\n");
}

// A value that begins with a dash is still taken as the option's value, after a space or after
// "=". The last one is the smallest 32-bit signed number, which must be refused like any other
// negative.
TEST_F(CliTest, DetectLengthsBelowZeroAreUsageErrors) {
  for (const std::string option : {"--pad -1", "--min-length -1", "--pad=-2147483648"}) {
    const Result result = Run("detect " + option + " '" + source + "'");
    EXPECT_EQ(result.status, 2) << option;
    EXPECT_NE(result.err.find("needs 0 or more"), std::string::npos) << option << ": " << result.err;
  }
  // Zero is the smallest value allowed for both options, so the status is that of a failed search
  // and not of a usage error.
  EXPECT_EQ(Run("detect --pad 0 --min-length 0 '" + source + "'").status, 1);  // a usable run that finds no silence
}

// Rows are named by the numbers their list file gives them, not by their place.
TEST_F(CliTest, RowsAreNamedByTheNumbersTheListGivesThem) {
  // The numbers start at 7, so a message built from the row's place would say 1 or 2 and fail
  // here.
  WriteList("7 WRITE 500 400 back\r\n8 WRITE -5 100 early\r\n");
  const Result split = Run("split --out '" + dir.File("out") + "' '" + source + "'");
  EXPECT_EQ(split.status, 1);
  EXPECT_NE(std::find(split.out.begin(), split.out.end(), "+Skipped row 7 \"back\": its start is not before its end"),
            split.out.end());
  EXPECT_NE(std::find(split.out.begin(), split.out.end(), "+Skipped row 8 \"early\": its start is before the source"),
            split.out.end());
  const Result labels = Run("marks --to labels '" + source + "'");
  EXPECT_EQ(labels.err, "ErrorMessage: Cannot write labels: row 8 starts or ends before the source, which a label file cannot hold\n");
}

// Two rows naming one file: with --overwrite the second once replaced the first's segment.
TEST_F(CliTest, TwoRowsNamingOneFileAreRefusedBeforeAnythingIsWritten) {
  // Rows 3 and 5 would both become take.wav. --overwrite permits replacing files from earlier
  // runs, not two rows of one run writing to the same name.
  WriteList("3 WRITE 0 100 take\r\n4 WRITE 100 200 other\r\n5 WRITE 200 300 take\r\n");
  const Result result = Run("split --overwrite --out '" + dir.File("out") + "' '" + source + "'");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "エラー: 出力ファイルがオープンできません。\nError: The output file cannot be opened.\n"
                        "row 3 \"take\" and row 5 \"take\" name one file: " + Out("take.wav") + "\n");
  // Row 4 has a name of its own and is not written either, so the names must be compared before
  // the first file is made.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "out"));
}

}  // namespace
}  // namespace k7
