// The command-line program's conventions, the same in every command: problems named in English
// with the option or value at fault, the version, --quiet, "-" refused, progress on a terminal
// only, and info's summary line and its JSON.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/Shell.h"
#include "support/SoundRecipe.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using test::Quote;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

std::string Text(const test::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

class CliConventions : public testing::Test {
 protected:
  CliConventions() {
    test::WaveRecipe recipe;
    recipe.data = test::CountingData(176400 * 3);
    source = dir.File("take.wav");
    test::WriteFile(source, test::BuildWave(recipe));
    const std::string list = "1 WRITE 0 1000 a\r\n2 WRITE 1000 3000 b\r\n";
    test::WriteFile(source + ".txt", test::Bytes(list.begin(), list.end()));
    std::filesystem::create_directory(dir.path() / "out");
  }

  Outcome Cli(const std::string& arguments) {
    const std::string command = Quote(KOLBRANE7_CLI) + " " + arguments + " > " + Quote(dir.File("stdout")) + " 2> " +
                                Quote(dir.File("stderr")) + " < /dev/null";
    const int raw = std::system(command.c_str());
    return {WEXITSTATUS(raw), Text(test::ReadFile(dir.File("stdout"))), Text(test::ReadFile(dir.File("stderr")))};
  }

  // The command with standard error (and only it) on a terminal: what the terminal got.
  test::Shell OnTerminal(const std::string& arguments) {
    const std::string inner = Quote(KOLBRANE7_CLI) + " " + arguments + " > " + Quote(dir.File("stdout"));
    return test::Sh("script -qec " + Quote(inner) + " /dev/null < /dev/null");
  }

  test::TempDir dir;
  std::string source;
};

TEST_F(CliConventions, ProblemsNameTheOptionOrValue) {
  struct Case {
    std::string arguments;
    std::string problem;
  };
  for (const Case& bad : {Case{"split --bogus x.wav", "unknown option '--bogus'"},
                          Case{"info -x x.wav", "unknown option '-x'"},
                          Case{"info --quiet -xq x.wav", "unknown option '-x'"},
                          Case{"join --sine -sq out.wav in.wav", "unknown option '-s'"},
                          Case{"info -qx x.wav", "unknown option '-x'"},
                          Case{"join out.wav in.wav --freq", "option '--freq' needs a value"},
                          Case{"detect --min 500 x.wav", "option '--min' is ambiguous (--min-silence, --min-length)"},
                          Case{"demo --overwrite=yes x.wav", "option '--overwrite' takes no value"},
                          Case{"marks --to wav x.wav", "--to: 'wav' is none of labels, cue, list"},
                          Case{"detect --to wav x.wav", "--to: 'wav' is none of list, labels, cue"},
                          Case{"split --list a.txt --cue b.cue x.wav", "--cue: cannot be given with --list"},
                          // An unset variable ("--out \"$DIR\"") is no directory, nor the default one.
                          Case{"split --out= x.wav", "--out: an empty name names no file"},
                          Case{"split --list '' x.wav", "--list: an empty name names no file"},
                          Case{"marks --to cue --cue= x.wav", "--cue: an empty name names no file"},
                          Case{"marks --to cue --labels a.txt --list=b.txt x.wav", "--list: cannot be given with --labels"},
                          Case{"detect --min-silence 0 x.wav", "--min-silence: '0': the minimum silence must be at least 1 ms"},
                          Case{"detect --min-silence=-0 x.wav", "--min-silence: '-0': the minimum silence must be at least 1 ms"},
                          Case{"detect --threshold 1e309 x.wav",
                               "--threshold: '1e309': the threshold must be auto or a finite level in dB"},
                          Case{"detect --threshold=-1e999 x.wav",
                               "--threshold: '-1e999': the threshold must be auto or a finite level in dB"},
                          Case{"cut x.wav", "unknown command 'cut'"}}) {
    const Outcome run = Cli(bad.arguments);
    EXPECT_EQ(run.status, 2) << bad.arguments;
    EXPECT_EQ(FirstLine(run.err), "kolbrane7-cli: " + bad.problem) << bad.arguments;
    EXPECT_NE(run.err.find("Usage: kolbrane7-cli"), std::string::npos) << bad.arguments;
  }
}

TEST_F(CliConventions, EveryCommandTellsItsVersion) {
  for (const char* command : {"", "info ", "split ", "join ", "marks ", "detect ", "demo "}) {
    for (const char* option : {"--version", "-V", "-v"}) {
      const Outcome run = Cli(std::string(command) + option);
      EXPECT_EQ(run.status, 0) << command << option;
      EXPECT_EQ(run.out, std::string("kolbrane7-cli ") + KOLBRANE7_VERSION + "\n") << command << option;
      EXPECT_EQ(run.err, "") << command << option;
    }
  }
}

// Help and version are a command's product: lost on a full or closed standard output, they fail.
TEST_F(CliConventions, HelpAndVersionThatCannotBeWrittenFail) {
  for (const char* arguments : {"--help", "--version", "info --help", "detect -h", "join -V", "demo --version"}) {
    for (const char* output : {"> /dev/full", ">&-"}) {
      // Standard error reaches the pipe through descriptor 3.
      const std::string command = "{ " + Quote(KOLBRANE7_CLI) + " " + arguments + " " + output + " 2>&3; } 3>&1";
      const test::Shell run = test::Sh(command);
      EXPECT_EQ(run.status, 1) << command;
      EXPECT_EQ(FirstLine(run.out), "ErrorMessage: Cannot write output file") << command << ": " << run.out;
      EXPECT_NE(run.out.find("\nstandard output: "), std::string::npos) << command << ": " << run.out;
    }
  }
}

// A file named "-" is refused as a usage error before anything is read or written; "./-" is the
// file of that name.
TEST_F(CliConventions, AStandardStreamIsNoFile) {
  for (const std::string arguments :
       {"info -", "split -", "split --list - take.wav", "split --out - take.wav", "join out.wav -", "join - take.wav",
        "marks --to cue --labels - take.wav", "detect -", "demo -"}) {
    const Outcome run = Cli(arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_EQ(FirstLine(run.err).find("kolbrane7-cli: "), 0u) << arguments;
    EXPECT_NE(FirstLine(run.err).find("'-' names no file"), std::string::npos) << arguments << ": " << run.err;
    EXPECT_EQ(run.out, "") << arguments;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.wav")));
  std::filesystem::copy_file(source, dir.File("-"));
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  EXPECT_EQ(Cli("info ./-").status, 0);
  std::filesystem::current_path(previous);
}

TEST_F(CliConventions, QuietLeavesOutTheLogButNotTheBoxesOrTheProduct) {
  Outcome run = Cli("split --quiet --out " + Quote(dir.File("out")) + " " + Quote(source));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(std::filesystem::exists(dir.File("out/b.wav")));
  run = Cli("split -q --out " + Quote(dir.File("out")) + " " + Quote(source));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(FirstLine(run.err), "エラー: 既にファイルが存在します。削除するか、ファイル名を変更してください。");
  run = Cli("join -q " + Quote(dir.File("j.wav")) + " " + Quote(source));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_EQ(Cli("info --quiet " + Quote(source)).out, "");
  const Outcome loud = Cli("detect --pad 0 " + Quote(source));
  run = Cli("detect --quiet --pad 0 " + Quote(source));
  EXPECT_EQ(run.status, loud.status);
  EXPECT_EQ(run.out, loud.out);
  EXPECT_NE(loud.err, "");
  // Counting bytes hold no silence: the exit fails, and its reason (the log's last line) stays.
  // (Quiet used to drop it too, leaving a failing exit with nothing said.)
  ASSERT_EQ(loud.status, 1);
  const std::string reason = loud.err.substr(loud.err.rfind('\n', loud.err.size() - 2) + 1);
  EXPECT_EQ(run.err, "kolbrane7-cli: " + reason);
}

// A quiet run that fails without a box still says why on standard error: the line of its log
// that gives the reason, where the loud run's log has it.
TEST_F(CliConventions, QuietKeepsTheReasonForAFailingExit) {
  if (const auto missing = test::MissingTool({"sox"})) GTEST_SKIP() << *missing << " is not installed";
  const std::string tone = dir.File("tone.wav");  // no silence anywhere
  ASSERT_EQ(test::Sh("sox -n -r 44100 -c 1 -b 16 " + Quote(tone) + " synth 3 sine 440").status, 0);
  const std::string hiss = dir.File("hiss.wav");  // nothing above its own floor
  ASSERT_EQ(test::Sh("sox -n -r 44100 -c 1 -b 16 " + Quote(hiss) + " synth 2 whitenoise vol 0.001").status, 0);
  const std::string two = dir.File("two.wav");  // two tones, one silence between them
  ASSERT_EQ(test::Sh("sox -n -r 44100 -c 1 -b 16 " + Quote(two) + " synth 1 sine 440 pad 0 1.5 repeat 1").status, 0);
  const std::string late = dir.File("late.txt");  // its second row starts after the source's 3 s
  const std::string rows = "1 WRITE 0 1000 early\r\n2 WRITE 5000 6000 late\r\n";
  test::WriteFile(late, test::Bytes(rows.begin(), rows.end()));
  struct Case {
    std::string command;
    std::string arguments;  // the quiet run's after "-q"
    std::string reason;     // the start of the reason's line in the loud run's log
  };
  const Case cases[] = {
      {"detect", Quote(tone), "no cut found: one segment covers 100% of the file"},
      {"detect", Quote(hiss), "no segment found: "},
      {"detect", "--tracks 3 " + Quote(two), "only 1 silences found for 3 tracks"},
      {"split", "--list " + Quote(late) + " --out " + Quote(dir.File("out")) + " " + Quote(source),
       "+Skipped row 2 \"late\": its start is past the source's end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    std::filesystem::remove_all(dir.path() / "out");
    std::filesystem::create_directory(dir.path() / "out");
    const Outcome loud = Cli(c.command + " " + c.arguments);
    const std::string log = loud.out + loud.err;
    const std::size_t at = log.find(c.reason);
    ASSERT_NE(at, std::string::npos) << log;
    std::string line = log.substr(at, log.find('\n', at) - at);
    if (line.starts_with('+')) line.erase(0, 1);
    std::filesystem::remove_all(dir.path() / "out");
    std::filesystem::create_directory(dir.path() / "out");
    const Outcome quiet = Cli(c.command + " -q " + c.arguments);
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(loud.status, 1);
    EXPECT_EQ(quiet.out, c.command == "detect" ? loud.out : "");
    EXPECT_EQ(FirstLine(quiet.err), "kolbrane7-cli: " + line) << quiet.err;
  }
}

// Of several sources split quietly, each reason on standard error names the source it is of,
// as given on the command line; the one source's run keeps its lines as they were.
TEST_F(CliConventions, QuietReasonsOfSeveralSourcesNameTheSource) {
  if (const auto missing = test::MissingTool({"sox"})) GTEST_SKIP() << *missing << " is not installed";
  const std::string whole = dir.File("whole.wav");  // 3 s: both rows fit
  ASSERT_EQ(test::Sh("sox -n -r 8000 -c 1 -b 16 " + Quote(whole) + " synth 3 sine 440").status, 0);
  const std::string brief = dir.File("brief.wav");  // 1.5 s: the second row starts past its end
  ASSERT_EQ(test::Sh("sox -n -r 8000 -c 1 -b 16 " + Quote(brief) + " synth 1.5 sine 440").status, 0);
  const std::string list = dir.File("rows.txt");
  const std::string rows = "1 WRITE 0 1000 early\r\n2 WRITE 2000 2500 late\r\n";
  test::WriteFile(list, test::Bytes(rows.begin(), rows.end()));
  const std::string skipped = "Skipped row 2 \"late\": its start is past the source's end\n";
  const std::string closing = "not every WRITE row was written (the log names each one and why)\n";
  const Outcome several = Cli("split -q --list " + Quote(list) + " --out " + Quote(dir.File("out")) + " " + Quote(whole) +
                              " " + Quote(brief));
  EXPECT_EQ(several.status, 1);
  EXPECT_EQ(several.out, "");
  EXPECT_EQ(several.err, "kolbrane7-cli: " + brief + ": " + skipped + "kolbrane7-cli: " + brief + ": " + closing);
  std::filesystem::remove_all(dir.path() / "out");
  std::filesystem::create_directory(dir.path() / "out");
  const Outcome one = Cli("split -q --list " + Quote(list) + " --out " + Quote(dir.File("out")) + " " + Quote(brief));
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(one.err, "kolbrane7-cli: " + skipped + "kolbrane7-cli: " + closing);
}

// On a terminal the line is rewritten in place ("\r", erase to the end) and ends complete; off
// one, standard error gets nothing but boxes (the other tests see it empty).
TEST_F(CliConventions, ProgressIsShownOnATerminalOnly) {
  if (!test::Have("script")) GTEST_SKIP() << "script is not installed";
  struct Case {
    std::string arguments;
    std::string whole;
  };
  // The split's rows: 1 s and 2 s of 44100 Hz stereo 16-bit sound, 516.8 KiB in all.
  for (const Case& run : {Case{"split --out " + Quote(dir.File("out")) + " " + Quote(source),
                               "writing row 2: 100% 516.8 KiB of 516.8 KiB"},
                          Case{"join " + Quote(dir.File("j.wav")) + " " + Quote(source) + " " + Quote(source),
                               "writing " + dir.File("j.wav") + ": 100% 1.0 MiB of 1.0 MiB"},
                          Case{"detect " + Quote(source), "scanning " + source + ": 100% 516.8 KiB of 516.8 KiB"}}) {
    const test::Shell terminal = OnTerminal(run.arguments);
    EXPECT_NE(terminal.out.find("\r\033[K" + run.whole), std::string::npos) << run.arguments << ": " << terminal.out;
    // The line is cleared at the end, leaving the terminal as it was.
    EXPECT_TRUE(terminal.out.ends_with("\r\033[K") || terminal.out.find("\r\033[K+") != std::string::npos)
        << run.arguments;
    std::string quiet = run.arguments;
    quiet.insert(quiet.find(' '), " --quiet");
    // No progress line is drawn (a quiet detect still gives its reason, "covers 100% of ...").
    EXPECT_EQ(OnTerminal(quiet).out.find("\r\033[K"), std::string::npos) << quiet;
  }
}

// A terminal narrower than the line: each drawing fits it, so that "\r" rewrites all of it.
TEST_F(CliConventions, ProgressFitsANarrowTerminal) {
  if (!test::Have("script")) GTEST_SKIP() << "script is not installed";
  constexpr std::size_t kColumns = 30;
  const std::string inner = "stty cols " + std::to_string(kColumns) + "; " + Quote(KOLBRANE7_CLI) + " join " +
                            Quote(dir.File("j.wav")) + " " + Quote(source) + " > /dev/null";
  const test::Shell terminal = test::Sh("script -qec " + Quote(inner) + " /dev/null < /dev/null");
  ASSERT_NE(terminal.out.find("100% 516.8 KiB of 516.8 KiB"), std::string::npos) << terminal.out;
  for (std::size_t at = terminal.out.find("\r\033[K"); at != std::string::npos;) {
    const std::size_t start = at + 4;
    at = terminal.out.find("\r\033[K", start);
    const std::string drawn = terminal.out.substr(start, (at == std::string::npos ? terminal.out.size() : at) - start);
    EXPECT_LT(drawn.size(), kColumns) << drawn;
  }
}

// The summary line after the header lines, and --json with the same fields, for files the tools
// write and for a sparse one past 2 GiB whose 32-bit size the header lines show as negative.
TEST_F(CliConventions, InfoSummarizesEachFileAndItsJsonSaysTheSame) {
  for (const char* tool : {"sox", "ffmpeg"}) {
    if (!test::Have(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const std::string sox = dir.File("sox24.wav");
  const std::string ffmpeg = dir.File("float.wav");
  const std::string large = dir.File("large.wav");
  ASSERT_EQ(test::Sh("sox -D -n -r 48000 -c 2 -b 24 " + Quote(sox) + " synth 1.5 sine 440").status, 0);
  ASSERT_EQ(test::Sh("ffmpeg -loglevel error -f lavfi -i sine=f=440:r=22050:d=2 -c:a pcm_f32le " + Quote(ffmpeg)).status, 0);
  test::WaveRecipe recipe;
  constexpr std::uint64_t kDataBytes = 3ull << 30;
  const test::Bytes header = test::BuildWaveHeader(recipe, kDataBytes);
  test::WriteFile(large, header);
  ASSERT_EQ(::truncate(large.c_str(), static_cast<off_t>(header.size() + kDataBytes)), 0);

  struct Expected {
    std::string path;
    std::string line;
    std::string container, format;
    bool extensible;
    int rate, channels, bits;
    std::uint64_t frames, data;
    double seconds;
  };
  const auto fileBytes = [](const std::string& path) { return std::filesystem::file_size(path); };
  const std::vector<Expected> files{
      {sox, "+summary RIFF extensible PCM 24 bits, 48000 Hz, 2 channels, 1.500 s (72000 frames), data 432000 bytes, file ",
       "RIFF", "PCM", true, 48000, 2, 24, 72000, 432000, 1.5},
      {ffmpeg,
       "+summary RIFF extensible float 32 bits, 22050 Hz, 1 channel, 2.000 s (44100 frames), data 176400 bytes, file ",
       "RIFF", "float", true, 22050, 1, 32, 44100, 176400, 2.0},
      {large,
       "+summary RIFF PCM 16 bits, 44100 Hz, 2 channels, 18260.915 s (805306368 frames), data 3221225472 bytes, file ",
       "RIFF", "PCM", false, 44100, 2, 16, 805306368, kDataBytes, 805306368.0 / 44100}};

  std::string operands;
  for (const Expected& file : files) operands += " " + Quote(file.path);
  const Outcome log = Cli("info" + operands);
  ASSERT_EQ(log.status, 0) << log.err;
  EXPECT_NE(log.out.find("\n-1073741824\n"), std::string::npos) << "the designed data size line";
  const Outcome json = Cli("info --json" + operands);
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json parsed = nlohmann::json::parse(json.out);
  ASSERT_TRUE(parsed.is_array());
  ASSERT_EQ(parsed.size(), files.size());
  std::size_t at = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Expected& file = files[i];
    const std::string line = file.line + std::to_string(fileBytes(file.path)) + " bytes";
    // Each summary follows its own file's header lines, in order.
    at = log.out.find("\n" + line + "\n", at);
    EXPECT_NE(at, std::string::npos) << line << "\n" << log.out;
    const nlohmann::json& entry = parsed[i];
    EXPECT_EQ(entry["path"], file.path);
    EXPECT_EQ(entry["container"], file.container);
    EXPECT_EQ(entry["format"], file.format);
    EXPECT_EQ(entry["extensible"], file.extensible);
    EXPECT_EQ(entry["sample_rate"], file.rate);
    EXPECT_EQ(entry["channels"], file.channels);
    EXPECT_EQ(entry["bits"], file.bits);
    EXPECT_EQ(entry["valid_bits"], file.bits);
    EXPECT_EQ(entry["frames"], file.frames);
    EXPECT_EQ(entry["data_bytes"], file.data);
    EXPECT_EQ(entry["file_bytes"], fileBytes(file.path));
    EXPECT_DOUBLE_EQ(entry["duration_seconds"].get<double>(), file.seconds);
  }
}

// Each file's lines and summary are its own: a damaged file after a whole one (a RIFF form with
// no fmt chunk) shows what it holds, as it does alone, not the fields of the file before it.
TEST_F(CliConventions, InfoSaysOfEachFileWhatItHolds) {
  const std::string damaged = dir.File("damaged.wav");
  const std::string bytes = "RIFFxxxxWAVEjunk";
  test::WriteFile(damaged, test::Bytes(bytes.begin(), bytes.end()));
  for (const char* options : {"info ", "info --json "}) {
    const Outcome both = Cli(options + Quote(source) + " " + Quote(damaged));
    const Outcome whole = Cli(options + Quote(source));
    const Outcome alone = Cli(options + Quote(damaged));
    EXPECT_EQ(both.err, whole.err + alone.err) << options;
    if (std::string(options) == "info ") {
      EXPECT_EQ(both.out, whole.out + alone.out);
    } else {
      // The damaged file describes no sound: refused with its box, it has no summary.
      const nlohmann::json parsed = nlohmann::json::parse(both.out);
      ASSERT_EQ(parsed.size(), 1u);
      EXPECT_EQ(parsed[0], nlohmann::json::parse(whole.out)[0]);
      EXPECT_TRUE(nlohmann::json::parse(alone.out).empty());
    }
  }
}

// A file info cannot read has its box and no summary; the JSON lists the files it could read.
TEST_F(CliConventions, InfoJsonLeavesOutWhatCannotBeRead) {
  const Outcome run = Cli("info --json " + Quote(dir.File("absent.wav")) + " " + Quote(source));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(FirstLine(run.err), "ErrorMessage: Cannot Open wave file");
  const nlohmann::json parsed = nlohmann::json::parse(run.out);
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0]["path"], source);
}

}  // namespace
}  // namespace k7
