// What recorders and taggers put around the sound travels with it through the command line,
// checked with the tools that read it: ffprobe, mediainfo and exiftool.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/RecorderChunks.h"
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

// The tests make short wave files with ffmpeg or sox, give the times to cut in a list, a label
// file or the source's own markers, and run the command line through the shell. They judge a run
// by its exit status, its printed text, the names in its output folder and what other programs
// read from the files. The fixture shares one temporary directory per test, with its "out" folder
// made before the test body, so no test sees another's files. ASSERT stops a test where later
// checks would have nothing to read, while EXPECT lets the remaining checks report.
class MetadataCli : public testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, and gtest then leaves out the test body, so a machine without
    // these tools reports a skip and not a failure.
    if (const auto missing = test::MissingTool({"ffmpeg", "ffprobe"})) GTEST_SKIP() << *missing << " is not installed";
    std::filesystem::create_directory(dir.path() / "out");
  }
  // The value ffprobe gives the tag `key` of `path`, empty when it has none.
  std::string Tag(const std::string& path, const std::string& key) {
    // The two default-writer options drop the section wrapper and the key, so the output is the
    // bare value and can be compared as it stands.
    std::string value = Sh("ffprobe -v error -show_entries format_tags=" + key + " -of default=nw=1:nk=1 " + Quote(path)).out;
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  std::string Out(const std::string& name) { return dir.File("out/" + name); }
  // The list goes beside the source under its full name plus ".txt", as take.wav.txt. The split
  // runs that name no list, label file or markers take their rows from there, so the name must
  // keep this form.
  void WriteList(const std::string& source, const std::string& rows) {
    test::WriteFile(source + ".txt", test::Bytes(rows.begin(), rows.end()));
  }

  test::TempDir dir;
};

// ffmpeg's bext and INFO tags: every segment keeps the tags, and its timecode moves by its first frame.
TEST_F(MetadataCli, ASegmentKeepsTheSourcesTagsAndItsTimecodeMovesWithIt) {
  const std::string source = dir.File("take.wav");
  // At 48000 Hz a time reference of 172800000 frames is one hour, 172800000 / 48000 = 3600 s, so
  // the take starts at 01:00:00.
  ASSERT_EQ(Sh("ffmpeg -loglevel error -f lavfi -i sine=f=440:r=48000:d=3 -ac 2 -c:a pcm_s16le -write_bext 1 "
               "-metadata time_reference=172800000 -metadata artist=Band -metadata album=Live -metadata date=2026 " +
               Quote(source)).status, 0);
  WriteList(source, "1 WRITE 0 500 first\n2 WRITE 1000 2500 second\n");
  ASSERT_EQ(Cli("split --out " + Quote(dir.File("out")) + " " + Quote(source)).status, 0);
  struct Expected {
    const char* file;
    const char* timeReference;  // 172800000 and the segment's first frame
  };
  // The first row starts at 0 ms and keeps the source's reference. The second starts at 1000 ms,
  // which is 48000 frames on: 172800000 + 48000 = 172848000.
  for (const Expected& segment : {Expected{"first.wav", "172800000"}, Expected{"second.wav", "172848000"}}) {
    SCOPED_TRACE(segment.file);
    EXPECT_EQ(Tag(Out(segment.file), "time_reference"), segment.timeReference);
    EXPECT_EQ(Tag(Out(segment.file), "artist"), "Band");
    EXPECT_EQ(Tag(Out(segment.file), "album"), "Live");
    EXPECT_EQ(Tag(Out(segment.file), "date"), "2026");
  }
  // The sound is still what it was: sox decodes the segment as the source's frames.
  EXPECT_EQ(Sh("sox -D " + Quote(Out("second.wav")) + " -t raw -").out,
            Sh("sox -D " + Quote(source) + " -t raw - trim 48000s 72000s").out);
}

// Tags given with --tag go to both outputs alike, while --tags takes the title and track number
// from each row, so the two outputs must differ in these and agree in the rest.
TEST_F(MetadataCli, TagOptionsTagEveryOutputAndTitleTagsNameEachTrack) {
  const std::string source = dir.File("plain.wav");
  ASSERT_EQ(Sh("sox -n -r 44100 -c 2 -b 16 " + Quote(source) + " synth 2 sine 440").status, 0);
  WriteList(source, "1 WRITE 0 500 Intro\n2 WRITE 500 2000 MainTheme\n");
  ASSERT_EQ(Cli("split --tags --tag genre=Jazz --tag artist=Trio --out " + Quote(dir.File("out")) + " " + Quote(source)).status, 0);
  EXPECT_EQ(Tag(Out("Intro.wav"), "title"), "Intro");
  EXPECT_EQ(Tag(Out("Intro.wav"), "track"), "1");
  EXPECT_EQ(Tag(Out("MainTheme.wav"), "title"), "MainTheme");
  EXPECT_EQ(Tag(Out("MainTheme.wav"), "track"), "2");
  for (const char* file : {"Intro.wav", "MainTheme.wav"}) {
    EXPECT_EQ(Tag(Out(file), "genre"), "Jazz");
    EXPECT_EQ(Tag(Out(file), "artist"), "Trio");
    // rfind with position 0 matches only at the start, so this checks the program's name and
    // leaves what follows it free.
    EXPECT_EQ(Tag(Out(file), "encoder").rfind("Kolbrane7 ", 0), 0u);
  }
  if (Have("exiftool")) {  // the same tags again as ID3, for players that read only that
    // The outputs of the first split are still in the folder, hence --overwrite.
    ASSERT_EQ(Cli("split --id3 --tags --overwrite --tag genre=Jazz --out " + Quote(dir.File("out")) + " " + Quote(source)).status, 0);
    // The group ID3v2_4 limits exiftool to the ID3 copy of the tags, so tags stored elsewhere in
    // the file cannot satisfy this check. -s3 prints values alone, one to a line in the order
    // asked.
    EXPECT_EQ(Sh("exiftool -s3 -ID3v2_4:Title -ID3v2_4:Track -ID3v2_4:Genre " + Quote(Out("MainTheme.wav"))).out,
              "MainTheme\n2\nJazz\n");
  }
  EXPECT_EQ(Cli("split --tag mood=blue " + Quote(source)).status, 2);  // a key no field holds
  // A tag without "=" is refused like an unknown key. Both end with status 2, the status for a
  // command line that cannot be taken, where a run that fails at its work ends with 1.
  EXPECT_EQ(Cli("split --tag artist " + Quote(source)).status, 2);
}

// The template mixes what belongs to the source (%s, its name without the extension), to the row
// (%n and %t) and to the tags (%a, here from --tag). With two rows %n is one digit wide, and the
// space in "side A" must survive into the output names.
TEST_F(MetadataCli, ANameTemplateNamesTheOutputs) {
  const std::string source = dir.File("side A.wav");
  ASSERT_EQ(Sh("sox -n -r 44100 -c 2 -b 16 " + Quote(source) + " synth 2 sine 440").status, 0);
  WriteList(source, "1 WRITE 0 500 Intro\n2 WRITE 500 2000 Theme\n");
  ASSERT_EQ(Cli("split --name '%s %n %t by %a' --tag artist=Trio --out " + Quote(dir.File("out")) + " " + Quote(source)).status, 0);
  EXPECT_EQ(test::EntryNames(dir.path() / "out"), (std::vector<std::string>{"side A 1 Intro by Trio.wav", "side A 2 Theme by Trio.wav"}));
  // The options are well formed and only the resulting name is unusable, so the status is 1 and
  // not 2.
  EXPECT_EQ(Cli("split --name '%t/x' --out " + Quote(dir.File("out")) + " " + Quote(source)).status, 1);  // names no file
}

// With several sources each one's files go to a folder named after it, so the same row names, a
// and b, do not collide.
TEST_F(MetadataCli, OneSetOfBreaksSplitsManySourcesEachIntoItsOwnFolder) {
  std::string sources;
  for (const char* name : {"mic1", "mic2", "mic3"}) {
    const std::string path = dir.File(std::string(name) + ".wav");
    ASSERT_EQ(Sh("sox -n -r 48000 -c 1 -b 24 " + Quote(path) + " synth 2 sine 440").status, 0);
    // Each path brings its own leading space, which is why the commands below append the string
    // with no separator.
    sources += " " + Quote(path);
  }
  const std::string labels = dir.File("breaks.txt");
  // Label rows are start, end and name with tabs between them, the times in seconds: a is 0 to 1 s
  // and b is 1 to 2 s.
  test::WriteFile(labels, test::Bytes{'0', '\t', '1', '\t', 'a', '\n', '1', '\t', '2', '\t', 'b', '\n'});
  const Shell all = Cli("split --labels " + Quote(labels) + " --out " + Quote(dir.File("out")) + sources);
  EXPECT_EQ(all.status, 0);
  EXPECT_NE(all.out.find("+Split 3 sources: 3 written, 0 failed\n"), std::string::npos) << all.out;
  for (const char* name : {"mic1", "mic2", "mic3"}) {
    EXPECT_EQ(test::EntryNames(dir.path() / "out" / name), (std::vector<std::string>{"a.wav", "b.wav"})) << name;
  }
  // One source that is not a wave file fails alone; the others are written.
  const std::string broken = dir.File("broken.wav");
  test::WriteFile(broken, test::Bytes(100, 'x'));
  // A second, empty output folder keeps files of the first run from passing for results of this
  // one.
  std::filesystem::create_directory(dir.path() / "again");
  // The broken source comes first, so the three good ones are written only if the run goes on
  // after a failure. One failure is enough to make the status 1.
  const Shell some = Cli("split --labels " + Quote(labels) + " --out " + Quote(dir.File("again")) + " " + Quote(broken) + sources);
  EXPECT_EQ(some.status, 1);
  EXPECT_NE(some.out.find("+Split 4 sources: 3 written, 1 failed\n"), std::string::npos) << some.out;
  EXPECT_EQ(test::EntryNames(dir.path() / "again" / "mic3"), (std::vector<std::string>{"a.wav", "b.wav"}));
}

// Two sources of one name in different folders would share one output folder: the later one
// fails before writing, so that it never replaces what the earlier one wrote.
TEST_F(MetadataCli, SourcesOfOneNameDoNotShareAFolder) {
  std::filesystem::create_directory(dir.path() / "x");
  std::filesystem::create_directory(dir.path() / "y");
  for (const char* folder : {"x", "y"}) {
    const std::string path = dir.File(std::string(folder) + "/take.wav");
    // The two takes differ in pitch, so the sound of an output tells which source it came from.
    const std::string tone = folder[0] == 'x' ? "440" : "880";
    ASSERT_EQ(Sh("sox -n -r 8000 -c 1 -b 16 " + Quote(path) + " synth 2 sine " + tone).status, 0);
  }
  const std::string labels = dir.File("breaks.txt");
  test::WriteFile(labels, test::Bytes{'0', '\t', '1', '\t', 'a', '\n', '1', '\t', '2', '\t', 'b', '\n'});
  const std::string sources = Quote(dir.File("x/take.wav")) + " " + Quote(dir.File("y/take.wav"));
  // Without a template both sources would use the folder "take". With %s in the template the files
  // go straight into the output folder, where both sources would give take-1.wav and take-2.wav.
  // The clash must be caught in either layout.
  for (const std::string name : {"", "--name %s-%n"}) {
    // The folder is emptied for each round, so that the second does not find the first one's
    // output.
    std::filesystem::remove_all(dir.path() / "out");
    std::filesystem::create_directory(dir.path() / "out");
    // With --overwrite an existing file is no reason to refuse, so the failure has to come from
    // the clash between sources of the same run. Standard error is merged in because both the
    // summary and the reason are looked for.
    const Shell run = Sh("(" + std::string(KOLBRANE7_CLI) + " split --overwrite " + name + " --labels " + Quote(labels) +
                         " --out " + Quote(dir.File("out")) + " " + sources + " 2>&1)");
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_NE(run.out.find("+Split 2 sources: 1 written, 1 failed\n"), std::string::npos) << name << run.out;
    EXPECT_NE(run.out.find("y/take.wav: the name of " + dir.File("x/take.wav")), std::string::npos) << name << run.out;
    // The first source's part stays: its pitch is the first tone's.
    const std::string first = name.empty() ? Out("take/a.wav") : Out("take-1.wav");
    // sox prints its statistics on standard error, hence the redirection. Its frequency is an
    // estimate, so only the first digit is compared: 4 for the 440 Hz tone, where the 880 Hz one
    // would give 8.
    EXPECT_NE(Sh("(sox " + Quote(first) + " -n stat 2>&1)").out.find("frequency:          4"), std::string::npos) << name;
  }
}

// A source that fails (missing, a folder, not a wave file) leaves no empty folder behind.
TEST_F(MetadataCli, AFailedSourceLeavesNoFolder) {
  const std::string good = dir.File("mic.wav");
  ASSERT_EQ(Sh("sox -n -r 8000 -c 1 -b 16 " + Quote(good) + " synth 2 sine 440").status, 0);
  test::WriteFile(dir.File("broken.wav"), test::Bytes(100, 'x'));
  std::filesystem::create_directory(dir.path() / "folder");
  const std::string labels = dir.File("breaks.txt");
  test::WriteFile(labels, test::Bytes{'0', '\t', '1', '\t', 'a', '\n'});
  // One good source goes with the three kinds of failure, so the output folder must end up holding
  // "mic" and nothing else.
  const Shell run = Cli("split --labels " + Quote(labels) + " --out " + Quote(dir.File("out")) + " " + Quote(good) + " " +
                        Quote(dir.File("missing.wav")) + " " + Quote(dir.File("folder")) + " " + Quote(dir.File("broken.wav")));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("+Split 4 sources: 1 written, 3 failed\n"), std::string::npos) << run.out;
  EXPECT_EQ(test::EntryNames(dir.path() / "out"), (std::vector<std::string>{"mic"}));
}

// A source without tags or markers gives a file of the plain 44-byte header and the samples, with
// no chunk added.
TEST_F(MetadataCli, UntaggedSourcesKeepTheClassicHeader) {
  const std::string source = dir.File("plain.wav");
  ASSERT_EQ(Sh("sox -n -r 44100 -c 2 -b 16 " + Quote(source) + " synth 1 sine 440").status, 0);
  WriteList(source, "1 WRITE 0 500 a\n");
  ASSERT_EQ(Cli("split --out " + Quote(dir.File("out")) + " " + Quote(source)).status, 0);
  // 500 ms at 44100 Hz is 22050 frames, each of 2 channels times 2 bytes, so the file is 44 +
  // 88200 = 88244 bytes.
  EXPECT_EQ(test::ReadFile(Out("a.wav")).size(), 44u + 22050u * 4u);
}

// An iXML past the 16 MiB a chunk body may have is not carried, and the run says so once, in
// its log and on standard error, quiet or not; what is carried still is.
TEST_F(MetadataCli, AnOversizedChunkLeftOutIsSaidOncePerRun) {
  const std::string source = dir.File("long-take.wav");
  ASSERT_EQ(Sh("ffmpeg -loglevel error -f lavfi -i sine=f=440:r=48000:d=2 -c:a pcm_s16le -metadata artist=Band " +
               Quote(source)).status, 0);
  // The iXML goes after the data, its body sparse: 16 MiB and 2 bytes of zeros.
  constexpr std::uint32_t kBody = (16u << 20) + 2;
  {
    // Opening for both reading and writing keeps the existing contents, and starting at the end
    // makes tellp the file's size. The enclosing block closes the stream, so everything is on disk
    // before the command line reads it.
    std::fstream file(source, std::ios::in | std::ios::out | std::ios::binary | std::ios::ate);
    const auto size = static_cast<std::uint32_t>(file.tellp());
    test::Bytes head = {'i', 'X', 'M', 'L'};
    test::PutLe32(head, kBody);
    file.write(reinterpret_cast<const char*>(head.data()), 8);
    // Seeking past the end and writing one byte there extends the file by exactly kBody bytes
    // without writing the zeros between. The length is even, so the chunk needs no pad byte.
    file.seekp(kBody - 1, std::ios::cur);
    file.put(0);
    test::Bytes riff;
    // The RIFF size leaves out its own first 8 bytes: the old size, plus 8 for the chunk header
    // and kBody, less 8. It must cover the new chunk, which would otherwise lie outside the RIFF.
    test::PutLe32(riff, size + 8 + kBody - 8);
    file.seekp(4);
    file.write(reinterpret_cast<const char*>(riff.data()), 4);
  }
  WriteList(source, "1 WRITE 0 500 a\n2 WRITE 500 1500 b\n");
  const std::string line = "Not carried: iXML chunk of 16777218 bytes, over the 16777216 a chunk may have";
  // Occurrences are counted because the run writes two segments, and a message given once per
  // segment would pass a plain search.
  const auto count = [](const std::string& text, const std::string& what) {
    std::size_t found = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++found;
    return found;
  };
  const std::string split = "split --out " + Quote(dir.File("out")) + " ";
  const test::Shell log = Cli(split + Quote(source) + " 2>/dev/null");
  EXPECT_EQ(log.status, 0);
  EXPECT_EQ(count(log.out, "+" + line + "\n"), 1u) << log.out;
  // The order of the redirections matters: standard error first takes over the captured output,
  // then standard output is discarded. The other way round both would be lost.
  const test::Shell loud = Sh("(" + std::string(KOLBRANE7_CLI) + " " + split + "--overwrite " + Quote(source) +
                              " 2>&1 >/dev/null)");
  EXPECT_EQ(loud.out, "kolbrane7-cli: " + line + "\n");
  // Here both streams are captured, so the comparison also proves that a quiet run prints nothing
  // besides this line.
  const test::Shell quiet = Sh("(" + std::string(KOLBRANE7_CLI) + " " + split + "-q --overwrite " + Quote(source) +
                               " 2>&1)");
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "kolbrane7-cli: " + line + "\n");
  for (const char* file : {"a.wav", "b.wav"}) {
    SCOPED_TRACE(file);
    // The longer segment is 1 s of mono 16-bit sound, 96000 bytes, so a file under 200000 bytes
    // cannot hold the 16 MiB chunk.
    EXPECT_LT(test::ReadFile(Out(file)).size(), 200000u);
    EXPECT_EQ(Tag(Out(file), "artist"), "Band");
  }
}

// One take is followed from its markers, as info lists them, to label rows and then to segments,
// whose markers and timecodes count from the segment's own start.
TEST_F(MetadataCli, ARecordersMarkersAreListedBecomeRowsAndStayInsideTheirSegments) {
  const std::string source = dir.File("take.wav");
  const test::RecorderTake take = test::WriteRecorderTake(source);
  const Shell info = Cli("info " + Quote(source));
  EXPECT_NE(info.out.find("+markers 3: 1 region, 2 points\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find(" 2 region 1000 ms to 1500 ms (frame 48000, 24000 frames) \"chorus\"\n"), std::string::npos)
      << info.out;

  const Shell json = Cli("info --json " + Quote(source));
  EXPECT_NE(json.out.find("\"frames\": 24000"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"label\": \"chorus\""), std::string::npos) << json.out;
  const Shell labels = Cli("marks --from markers --to labels " + Quote(source));
  EXPECT_EQ(labels.status, 0);
  // A point lasts until the next point, and the last one until the end of the sound, so "verse"
  // runs from 0.5 s to 1.875 s across the region. The region keeps its own length and gives an
  // overlapping row.
  EXPECT_EQ(labels.out, "0.500000\t1.875000\tverse\n1.000000\t1.500000\tchorus\n1.875000\t2.000000\t2\n");

  ASSERT_EQ(Cli("split --markers --out " + Quote(dir.File("out")) + " " + Quote(source)).status, 0);
  // "verse" holds the region, which comes out shifted to its start; its timecode moves by 0.5 s.
  const Shell verse = Cli("info " + Quote(Out("verse.wav")));
  // The region began at frame 48000 and the segment at 0.5 s, frame 24000, so it now begins at
  // 48000 - 24000 = 24000 with its length unchanged.
  EXPECT_NE(verse.out.find(" 2 region 500 ms to 1000 ms (frame 24000, 24000 frames) \"chorus\"\n"), std::string::npos)
      << verse.out;
  EXPECT_EQ(Tag(Out("verse.wav"), "time_reference"), std::to_string(take.timeReference + 24000));
  // This segment starts at 1.875 s, and 1.875 * 48000 = 90000 frames.
  EXPECT_EQ(Tag(Out("2.wav"), "time_reference"), std::to_string(take.timeReference + 90000));
  EXPECT_EQ(Tag(Out("verse.wav"), "artist"), "Field Band");
  EXPECT_EQ(Tag(Out("verse.wav"), "title"), "");  // the take's name is not the segment's

  const std::string plain = dir.File("plain.wav");
  ASSERT_EQ(Sh("sox -n -r 44100 -c 2 -b 16 " + Quote(plain) + " synth 1 sine 440").status, 0);
  EXPECT_EQ(Cli("marks --from markers --to labels " + Quote(plain)).status, 1);  // no markers: a box says so
  // An unknown word after --from is an error in the command line, status 2, while a source that
  // merely has no markers ends with 1.
  EXPECT_EQ(Cli("marks --from nowhere --to labels " + Quote(source)).status, 2);
}

// The join puts a marker where each input begins, labelled with the input's name without its
// extension. The inputs have different lengths, so a wrong boundary shows.
TEST_F(MetadataCli, AJoinWithMarkersGivesItsInputsBackAsTracks) {
  std::string inputs;
  for (const auto& [name, seconds] : {std::pair{"alpha", "1"}, std::pair{"beta", "0.5"}, std::pair{"gamma", "1.25"}}) {
    const std::string path = dir.File(std::string(name) + ".wav");
    ASSERT_EQ(Sh(std::string("sox -n -r 48000 -c 2 -b 16 ") + Quote(path) + " synth " + seconds + " sine 440").status, 0);
    inputs += " " + Quote(path);
  }
  const std::string joined = dir.File("joined.wav");
  // The output is named first and the inputs follow it.
  ASSERT_EQ(Cli("join --markers " + Quote(joined) + inputs).status, 0);
  const Shell labels = Cli("marks --from markers --to labels " + Quote(joined));
  // The starts are running sums of the lengths: 0, then 1, then 1 + 0.5 = 1.5, and the last row
  // ends at 1.5 + 1.25 = 2.75 s.
  EXPECT_EQ(labels.out, "0.000000\t1.000000\talpha\n1.000000\t1.500000\tbeta\n1.500000\t2.750000\tgamma\n");
  // Without the option a join of untagged files is as it was: a classic header and the data.
  ASSERT_EQ(Cli("join " + Quote(dir.File("plain.wav")) + inputs).status, 0);
  // 2.75 s at 48000 Hz is 132000 frames of 4 bytes, so any chunk besides the header and the data
  // would make the file longer.
  EXPECT_EQ(test::ReadFile(dir.File("plain.wav")).size(), 44u + 132000u * 4u);
}

// Each of these readers is optional: one that is not installed leaves out its own checks and the
// test still passes.
TEST_F(MetadataCli, OtherReadersSeeTheTimecodeAndTags) {
  const std::string source = dir.File("take.wav");
  const test::RecorderTake take = test::WriteRecorderTake(source);
  WriteList(source, "1 WRITE 1000 2000 late\n");
  ASSERT_EQ(Cli("split --out " + Quote(dir.File("out")) + " " + Quote(source)).status, 0);
  const std::string segment = Out("late.wav");
  if (Have("exiftool")) {
    // The segment starts at 1000 ms, so its reference is the take's plus 48000 frames.
    EXPECT_EQ(Sh("exiftool -s3 -TimeReference " + Quote(segment)).out, std::to_string(take.timeReference + 48000) + "\n");
    EXPECT_EQ(Sh("exiftool -s3 -Artist " + Quote(segment)).out, "Field Band\n");
  }
  if (Have("mediainfo")) {
    // This report and the next are only searched for a word, so their layout may change without
    // breaking the test.
    EXPECT_NE(Sh("mediainfo " + Quote(segment)).out.find("Field Band"), std::string::npos);
  }
  if (Have("sndfile-info")) {
    EXPECT_NE(Sh("sndfile-info " + Quote(segment)).out.find("bext"), std::string::npos);
  }
}

}  // namespace
}  // namespace k7
