// The command line takes any number of rows from a CUE sheet, a label file and a detection;
// a list file keeps its 100.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "segments/Marks.h"
#include "support/ManyTracks.h"
#include "support/Shell.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using test::Cli;
using test::Quote;
using test::Sh;
using test::Shell;

class ManyRowsTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const auto missing = test::MissingTool({"sox"})) GTEST_SKIP() << *missing << " is not installed";
    std::filesystem::create_directory(dir.path() / "out");
  }
  std::string Out(const std::string& name) { return dir.File("out/" + name); }
  void WriteText(const std::string& path, const std::string& text) {
    test::WriteFile(path, test::Bytes(text.begin(), text.end()));
  }
  // The sample bytes sox decodes from `path`, with its trim `effect` when given.
  std::string Samples(const std::string& path, const std::string& effect = "") {
    return Sh("sox -D " + Quote(path) + " -t raw - " + effect).out;
  }
  // Sox's noise for `seconds`, 8000 Hz mono 16-bit: every frame differs from its neighbours.
  std::string NoiseSource(const std::string& name, int seconds) {
    const std::string path = dir.File(name);
    EXPECT_EQ(Sh("sox -n -r 8000 -c 1 -b 16 " + Quote(path) + " synth " + std::to_string(seconds) + " whitenoise").status, 0);
    return path;
  }

  test::TempDir dir;
};

TEST_F(ManyRowsTest, AHundredAndFiftyTrackCueSheetSplitsIntoAHundredAndFiftyFiles) {
  const std::string source = NoiseSource("long.wav", 152);
  const std::string sheet = dir.File("long.cue");
  WriteText(sheet, test::CueSheetOfTracks("long.wav", 150, 1));
  const Shell run = Cli("split --quiet --name '%n %t' --cue " + Quote(sheet) + " --out " + Quote(dir.File("out")) + " " + Quote(source));
  ASSERT_EQ(run.status, 0);
  const std::vector<std::string> names = test::EntryNames(dir.path() / "out");
  ASSERT_EQ(names.size(), 150u);
  // %n is as wide as the count: three digits.
  EXPECT_EQ(names.front(), "001 t1.wav");
  EXPECT_EQ(names[99], "100 t100.wav");
  EXPECT_EQ(names.back(), "150 t150.wav");
  // Track k holds seconds k-1 to k of the source; the last runs to its end.
  struct Cut {
    const char* file;
    const char* trim;
  };
  for (const Cut& cut : {Cut{"001 t1.wav", "trim 0s 8000s"}, Cut{"101 t101.wav", "trim 800000s 8000s"},
                         Cut{"150 t150.wav", "trim 1192000s"}}) {
    SCOPED_TRACE(cut.file);
    EXPECT_EQ(Samples(Out(cut.file)), Samples(source, cut.trim));
  }
  EXPECT_EQ(Samples(Out("150 t150.wav")).size(), 3u * 8000 * 2);
}

// A thousand labels, printed back and split: every row is there.
TEST_F(ManyRowsTest, AThousandLabelsPrintBackWholeAndSplitIntoAThousandFiles) {
  const std::string source = NoiseSource("take.wav", 101);
  std::string labels;
  for (int i = 0; i < 1000; ++i) {
    const std::string at = std::to_string(i / 10) + "." + std::to_string(i % 10);
    labels += at + "00000\t" + at + "50000\tr" + std::to_string(i) + "\n";
  }
  const std::string file = dir.File("labels.txt");
  WriteText(file, labels);
  EXPECT_EQ(Cli("marks --to labels --labels " + Quote(file) + " " + Quote(source)).out, labels);
  ASSERT_EQ(Cli("split --quiet --labels " + Quote(file) + " --out " + Quote(dir.File("out")) + " " + Quote(source)).status, 0);
  EXPECT_EQ(test::EntryNames(dir.path() / "out").size(), 1000u);
  // Row 999 holds 99.9 s to 99.95 s: 400 frames from frame 799200.
  EXPECT_EQ(Samples(Out("r999.wav")), Samples(source, "trim 799200s 400s"));
}

// A label file past the window's 1 MiB: the command line's table takes its 50,000 rows.
TEST_F(ManyRowsTest, ALabelFilePastAMebibyteLoadsWhole) {
  const std::string source = NoiseSource("take.wav", 51);
  std::string labels;
  for (int i = 0; i < 50000; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%d.%03d000\t%d.%03d000\tlabel number %d\n", i / 1000, i % 1000, (i + 1) / 1000,
                  (i + 1) % 1000, i);
    labels += line;
  }
  ASSERT_GT(labels.size(), 1u << 20);
  const std::string file = dir.File("labels.txt");
  WriteText(file, labels);
  const Shell printed = Cli("marks --to labels --labels " + Quote(file) + " " + Quote(source));
  EXPECT_EQ(printed.status, 0);
  EXPECT_TRUE(printed.out == labels) << printed.out.size() << " bytes printed of " << labels.size();
}

// A detection of more sounds than the table's rows gives a CUE sheet of all of them, which
// splits into as many files.
TEST_F(ManyRowsTest, ADetectionOfMoreThanAHundredSoundsSplitsWhole) {
  const std::string tone = dir.File("tone.wav");
  ASSERT_EQ(Sh("sox -n -r 8000 -c 1 -b 16 " + Quote(tone) + " synth 0.4 sine 440 pad 0 0.4").status, 0);
  const std::string source = dir.File("tones.wav");
  ASSERT_EQ(Sh("sox " + Quote(tone) + " " + Quote(source) + " repeat 119").status, 0);
  const std::string sheet = dir.File("tones.cue");
  ASSERT_EQ(Sh(std::string(KOLBRANE7_CLI) + " detect --quiet --min-silence 200 --to cue " + Quote(source) + " > " +
               Quote(sheet)).status, 0);
  const std::string text = Sh("cat " + Quote(sheet)).out;
  EXPECT_NE(text.find("TRACK 120 AUDIO"), std::string::npos) << text;
  EXPECT_EQ(text.find("TRACK 121 AUDIO"), std::string::npos) << text;
  EXPECT_NE(text.find("TITLE \"120\""), std::string::npos) << text;
  ASSERT_EQ(Cli("split --quiet --cue " + Quote(sheet) + " --out " + Quote(dir.File("out")) + " " + Quote(source)).status, 0);
  EXPECT_EQ(test::EntryNames(dir.path() / "out").size(), 120u);
}

// A source with 200 cue points, one at each input of a join, splits back into those inputs.
TEST_F(ManyRowsTest, TwoHundredMarkersSplitBackIntoTheirPieces) {
  const std::string source = NoiseSource("noise.wav", 10);
  std::string labels;
  std::string pieces;
  for (int i = 0; i < 200; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%03d", i + 1);
    char line[64];
    std::snprintf(line, sizeof line, "%d.%03d000\t%d.%03d000\t%s\n", i * 50 / 1000, i * 50 % 1000, (i + 1) * 50 / 1000,
                  (i + 1) * 50 % 1000, name);
    labels += line;
    pieces += " " + Quote(dir.File("pieces/" + std::string(name) + ".wav"));
  }
  WriteText(dir.File("labels.txt"), labels);
  std::filesystem::create_directory(dir.path() / "pieces");
  ASSERT_EQ(Cli("split --quiet --labels " + Quote(dir.File("labels.txt")) + " --out " + Quote(dir.File("pieces")) + " " +
                Quote(source)).status, 0);
  const std::string joined = dir.File("joined.wav");
  ASSERT_EQ(Cli("join --quiet --markers " + Quote(joined) + pieces).status, 0);
  ASSERT_EQ(Cli("split --quiet --markers --out " + Quote(dir.File("out")) + " " + Quote(joined)).status, 0);
  EXPECT_EQ(test::EntryNames(dir.path() / "out").size(), 200u);
  for (const char* piece : {"p001.wav", "p101.wav", "p200.wav"}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(Samples(Out(piece)), Samples(dir.File(std::string("pieces/") + piece)));
  }
  EXPECT_EQ(Samples(Out("p101.wav")), Samples(source, "trim 40000s 400s"));
}

// Our list file holds the window's 100 rows: more are refused with nothing printed, while a
// label file and a CUE sheet take them all.
TEST_F(ManyRowsTest, MarksPrintsMoreRowsThanAListHoldsOnlyAsLabelsOrCue) {
  const std::string source = NoiseSource("long.wav", 152);
  const std::string sheet = dir.File("long.cue");
  WriteText(sheet, test::CueSheetOfTracks("long.wav", 150, 1));
  const Shell list = Sh("(" + std::string(KOLBRANE7_CLI) + " marks --to list --cue " + Quote(sheet) + " " + Quote(source) +
                        " 2>&1 >" + Quote(dir.File("printed")) + ")");
  EXPECT_EQ(list.status, 1);
  EXPECT_EQ(list.out, "ErrorMessage: Cannot Save list file: 150 rows, more than its 100\n"
                      "150 rows: the list file holds 100; --to labels or --to cue prints them all\n");
  EXPECT_TRUE(test::ReadFile(dir.File("printed")).empty());
  const Shell labels = Cli("marks --to labels --cue " + Quote(sheet) + " " + Quote(source));
  EXPECT_EQ(labels.status, 0);
  EXPECT_NE(labels.out.find("\n149.000000\t152.000000\tt150\n"), std::string::npos) << labels.out;
  // The CUE sheet printed back gives the same 150 rows.
  const std::string again = dir.File("again.cue");
  WriteText(again, Cli("marks --to cue --cue " + Quote(sheet) + " " + Quote(source)).out);
  EXPECT_EQ(Cli("marks --to labels --cue " + Quote(again) + " " + Quote(source)).out, labels.out);
}

// A file of more short lines than the table takes is refused as it is read, with nothing
// written and no pointer at the command line it was given to.
TEST_F(ManyRowsTest, MoreLabelsThanTheMostAreRefusedWithNothingWritten) {
  const std::string source = NoiseSource("short.wav", 2);
  std::string labels;
  for (std::size_t i = 0; i <= kMostMarks; ++i) labels += "1\n";
  const std::string file = dir.File("many.txt");
  WriteText(file, labels);
  const Shell run = Sh("(" + std::string(KOLBRANE7_CLI) + " split --labels " + Quote(file) + " --out " +
                       Quote(dir.File("out")) + " " + Quote(source) + " 2>&1 >/dev/null)");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "ErrorMessage: Cannot read marks file: line " + std::to_string(kMostMarks + 1) + ": " +
                         MostMarksPassed() + "\n" + file + "\n");
  EXPECT_TRUE(test::EntryNames(dir.path() / "out").empty());
}

// A source's own markers past the most rows are refused as a file's labels are, naming the
// first marker past them and the source, by split and by marks alike.
TEST_F(ManyRowsTest, MoreMarkersThanTheMostAreRefusedWithNothingWritten) {
  const std::string source = NoiseSource("marked.wav", 2);
  // Three cue chunks after the data, each well under the 16 MiB a chunk body may have.
  constexpr std::uint32_t kPointsPerChunk = 666667;
  static_assert(3 * kPointsPerChunk == kMostMarks + 1);
  test::Bytes chunks;
  std::uint32_t id = 1;
  for (int chunk = 0; chunk < 3; ++chunk) {
    chunks.insert(chunks.end(), {'c', 'u', 'e', ' '});
    test::PutLe32(chunks, 4 + kPointsPerChunk * 24);
    test::PutLe32(chunks, kPointsPerChunk);
    for (std::uint32_t i = 0; i < kPointsPerChunk; ++i, ++id) {
      test::PutLe32(chunks, id);
      test::PutLe32(chunks, 0);  // play order position
      chunks.insert(chunks.end(), {'d', 'a', 't', 'a'});
      test::PutLe32(chunks, 0);
      test::PutLe32(chunks, 0);
      test::PutLe32(chunks, id % 16000);  // the frame
    }
  }
  test::Bytes wave = test::ReadFile(source);
  wave.insert(wave.end(), chunks.begin(), chunks.end());
  test::Bytes riff;
  test::PutLe32(riff, static_cast<std::uint32_t>(wave.size() - 8));
  std::copy(riff.begin(), riff.end(), wave.begin() + 4);
  test::WriteFile(source, wave);
  const std::string refusal = "ErrorMessage: Cannot read marks file: line " + std::to_string(kMostMarks + 1) + ": " +
                              MostMarksPassed() + "\n" + source + "\n";
  for (const std::string& command : {"split --markers --out " + Quote(dir.File("out")), std::string("marks --to labels --from markers")}) {
    SCOPED_TRACE(command);
    const Shell run = Sh("(" + std::string(KOLBRANE7_CLI) + " " + command + " " + Quote(source) + " 2>&1 >/dev/null)");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, refusal);
    EXPECT_TRUE(test::EntryNames(dir.path() / "out").empty());
  }
}

// One list file for three sources: each one's files in a folder of its own, and the count.
TEST_F(ManyRowsTest, ThreeSourcesAndOneListGiveThreeFolders) {
  std::string sources;
  for (const char* name : {"a", "b", "c"}) sources += " " + Quote(NoiseSource(std::string(name) + ".wav", 2));
  const std::string list = dir.File("breaks.txt");
  WriteText(list, "1 WRITE 0 1000 first\r\n2 WRITE 1000 2000 second\r\n");
  const Shell run = Cli("split --list " + Quote(list) + " --out " + Quote(dir.File("out")) + sources);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("+Split 3 sources: 3 written, 0 failed\n"), std::string::npos) << run.out;
  EXPECT_EQ(test::EntryNames(dir.path() / "out"), (std::vector<std::string>{"a", "b", "c"}));
  for (const char* name : {"a", "b", "c"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(test::EntryNames(dir.path() / "out" / name), (std::vector<std::string>{"first.wav", "second.wav"}));
    EXPECT_EQ(Samples(Out(std::string(name) + "/second.wav")), Samples(dir.File(std::string(name) + ".wav"), "trim 8000s"));
  }
}

}  // namespace
}  // namespace k7
