// A CUE sheet's tags reach every track it splits, through the command line, read back by
// ffprobe; `marks --to cue` writes them again, so a sheet survives the trip through the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "support/Shell.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using test::Cli;
using test::Quote;
using test::Sh;

constexpr const char* kSheet =
    "REM DATE 2019\n"
    "PERFORMER \"The Trio\"\n"
    "TITLE \"Live at Home\"\n"
    "FILE \"take.wav\" WAVE\n"
    "  TRACK 01 AUDIO\n"
    "    TITLE \"Opening\"\n"
    "    PERFORMER \"Ann Solo\"\n"
    "    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n"
    "    TITLE \"Second Song\"\n"
    "    REM DATE 2020\n"
    "    INDEX 01 00:01:00\n"
    "  TRACK 03 AUDIO\n"
    "    INDEX 01 00:02:00\n";

class CueTagsCli : public testing::Test {
 protected:
  void SetUp() override {
    if (const auto missing = test::MissingTool({"ffmpeg", "ffprobe"})) GTEST_SKIP() << *missing << " is not installed";
    source = dir.File("take.wav");
    ASSERT_EQ(Sh("ffmpeg -loglevel error -f lavfi -i sine=f=330:r=44100:d=3 -ac 2 -c:a pcm_s16le " + Quote(source)).status, 0);
    sheet = dir.File("take.cue");
    test::WriteFile(sheet, test::Bytes(kSheet, kSheet + std::char_traits<char>::length(kSheet)));
  }
  std::string Tag(const std::string& path, const std::string& key) {
    std::string value = Sh("ffprobe -v error -show_entries format_tags=" + key + " -of default=nw=1:nk=1 " + Quote(path)).out;
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  std::string Split(const std::string& options, const std::string& into) {
    std::filesystem::create_directory(dir.File(into));
    const test::Shell run = Cli("split -q " + options + " --out " + Quote(dir.File(into)) + " " + Quote(source));
    EXPECT_EQ(run.status, 0) << options;
    return dir.File(into);
  }

  test::TempDir dir;
  std::string source;
  std::string sheet;
};

// Asked for with --tags, as the title and track are; without it a sheet's tags are not written.
TEST_F(CueTagsCli, EveryTrackCarriesItsOwnTagsAndTheSheetsWhenTagsAreAskedFor) {
  const std::string out = Split("--cue " + Quote(sheet) + " --tags", "out");
  const std::string plain = Split("--cue " + Quote(sheet), "plain");
  struct Expected {
    const char* file;
    const char* title;   // the track's, else its row's
    const char* artist;  // the track's performer, else the sheet's
    const char* date;    // the track's, else the sheet's
    const char* track;
  };
  for (const Expected& track : {Expected{"Opening.wav", "Opening", "Ann Solo", "2019", "1"},
                                Expected{"Second Song.wav", "Second Song", "The Trio", "2020", "2"},
                                Expected{"2.wav", "2", "The Trio", "2019", "3"}}) {
    SCOPED_TRACE(track.file);
    const std::string path = out + "/" + track.file;
    EXPECT_EQ(Tag(path, "title"), track.title);
    EXPECT_EQ(Tag(path, "artist"), track.artist);
    EXPECT_EQ(Tag(path, "album"), "Live at Home");
    EXPECT_EQ(Tag(path, "date"), track.date);
    EXPECT_EQ(Tag(path, "track"), track.track);
    EXPECT_EQ(Tag(path, "encoder"), "Kolbrane7 " KOLBRANE7_VERSION);
    // Unasked, an output keeps only what the source says of itself (ffmpeg's encoder tag).
    const std::string classic = plain + "/" + track.file;
    for (const char* key : {"title", "artist", "album", "date", "track"}) EXPECT_EQ(Tag(classic, key), "") << key;
    EXPECT_EQ(Tag(classic, "encoder"), Tag(source, "encoder"));
  }
}

TEST_F(CueTagsCli, TagOptionsGoOverTheSheetsAndTheNameTemplateTakesTheTracksPerformer) {
  const std::string out = Split("--cue " + Quote(sheet) + " --tags --tag artist=Guest --name '%n %a %t'", "out");
  EXPECT_EQ(Tag(out + "/1 Guest Opening.wav", "artist"), "Guest");
  EXPECT_EQ(Tag(out + "/1 Guest Opening.wav", "track"), "1");
  EXPECT_EQ(Tag(out + "/3 Guest 2.wav", "title"), "2");  // --tags titles every row
  const std::string named = Split("--cue " + Quote(sheet) + " --name '%a - %t'", "named");
  EXPECT_EQ(test::EntryNames(named),
            (std::vector<std::string>{"Ann Solo - Opening.wav", "The Trio - 2.wav", "The Trio - Second Song.wav"}));
}

// --tag over the row's over the source's own: what the source says of itself stays where
// neither says more.
TEST_F(CueTagsCli, TagsGoOverTheSheetsWhichGoOverTheSources) {
  ASSERT_EQ(Sh("ffmpeg -loglevel error -y -f lavfi -i sine=f=330:r=44100:d=3 -ac 2 -c:a pcm_s16le -metadata artist=Source "
               "-metadata album=SourceAlbum -metadata genre=Jazz -metadata date=1990 " + Quote(source)).status, 0);
  const std::string out = Split("--cue " + Quote(sheet) + " --tags --tag date=2024", "out");
  EXPECT_EQ(Tag(out + "/Opening.wav", "artist"), "Ann Solo");
  EXPECT_EQ(Tag(out + "/Second Song.wav", "artist"), "The Trio");
  for (const char* file : {"Opening.wav", "Second Song.wav", "2.wav"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(Tag(out + "/" + file, "album"), "Live at Home");
    EXPECT_EQ(Tag(out + "/" + file, "genre"), "Jazz");
    EXPECT_EQ(Tag(out + "/" + file, "date"), "2024");
  }
}

TEST_F(CueTagsCli, AnId3ChunkCarriesTheSameTags) {
  if (const auto missing = test::MissingTool({"exiftool"})) GTEST_SKIP() << *missing << " is not installed";
  const std::string out = Split("--cue " + Quote(sheet) + " --tags --id3", "out");
  const std::string id3 = Sh("exiftool -s -ID3:Title -ID3:Artist -ID3:Album " + Quote(out + "/Opening.wav")).out;
  EXPECT_NE(id3.find("Opening"), std::string::npos) << id3;
  EXPECT_NE(id3.find("Ann Solo"), std::string::npos) << id3;
  EXPECT_NE(id3.find("Live at Home"), std::string::npos) << id3;
}

// A sheet written by hand: a byte-order mark, CR LF, tabs, values without quotes, and a NUL
// inside a quoted value, which would end an INFO text and split an id3 frame's: every tag
// reaches the track whole, the NUL written as the escape the program shows.
TEST_F(CueTagsCli, AHandWrittenSheetsOddFormsReachTheTagsWhole) {
  using namespace std::string_literals;
  const std::string odd =
      "\xEF\xBB\xBFREM DATE 1999\r\nPERFORMER\tSome Band\r\nTITLE   Al\0bum  \r\nFILE \"take.wav\" WAVE\r\n"
      "  TRACK 01 AUDIO\r\n\tTITLE\tOne\r\n\tPERFORMER \"Perf \0Q\"\r\n\tINDEX 01 00:00:00\r\n"s;
  test::WriteFile(sheet, test::Bytes(odd.begin(), odd.end()));
  const std::string out = Split("--cue " + Quote(sheet) + " --tags --id3", "out");
  const std::string path = out + "/One.wav";
  EXPECT_EQ(Tag(path, "title"), "One");
  EXPECT_EQ(Tag(path, "artist"), "Perf \\x00Q");
  EXPECT_EQ(Tag(path, "album"), "Al\\x00bum");
  EXPECT_EQ(Tag(path, "date"), "1999");
  if (test::MissingTool({"exiftool"})) return;
  EXPECT_EQ(Sh("exiftool -s3 -ID3:Album " + Quote(path)).out, "Al\\x00bum\n");
}

// A Shift-JIS sheet, as Windows' rippers write it: its tags reach INFO as UTF-8, and the id3
// chunk flags them UTF-8, so a tag reader shows them as written.
TEST_F(CueTagsCli, AShiftJisSheetsTagsReadBackAsWritten) {
  if (const auto missing = test::MissingTool({"exiftool"})) GTEST_SKIP() << *missing << " is not installed";
  // PERFORMER "歌手", TITLE "アルバム", the track's TITLE "曲一" and PERFORMER "演奏者", in CP932.
  const std::string sjis = "PERFORMER \"\x89\xcc\x8e\xe8\"\r\nTITLE \"\x83\x41\x83\x8b\x83\x6f\x83\x80\"\r\n"
                           "FILE \"take.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"\x8b\xc8\x88\xea\"\r\n"
                           "    PERFORMER \"\x89\x89\x91\x74\x8e\xd2\"\r\n    INDEX 01 00:00:00\r\n";
  test::WriteFile(sheet, test::Bytes(sjis.begin(), sjis.end()));
  const std::string out = Split("--cue " + Quote(sheet) + " --tags --id3", "out");
  const std::string path = out + "/\xE6\x9B\xB2\xE4\xB8\x80.wav";
  EXPECT_EQ(Tag(path, "artist"), "\xE6\xBC\x94\xE5\xA5\x8F\xE8\x80\x85");
  EXPECT_EQ(Tag(path, "album"), "\xE3\x82\xA2\xE3\x83\xAB\xE3\x83\x90\xE3\x83\xA0");
  EXPECT_EQ(Sh("exiftool -s3 -ID3:Artist -ID3:Album -ID3:Title " + Quote(path)).out,
            "\xE6\xBC\x94\xE5\xA5\x8F\xE8\x80\x85\n\xE3\x82\xA2\xE3\x83\xAB\xE3\x83\x90\xE3\x83\xA0\n\xE6\x9B\xB2\xE4\xB8\x80\n");
}

// cue -> marks --to cue -> split gives the files the sheet itself gives.
TEST_F(CueTagsCli, ASheetWrittenBackFromTheTableSplitsIntoTheSameFiles) {
  const test::Shell written = Cli("marks --to cue --cue " + Quote(sheet) + " " + Quote(source));
  ASSERT_EQ(written.status, 0);
  const std::string back = dir.File("back.cue");
  test::WriteFile(back, test::Bytes(written.out.begin(), written.out.end()));
  const std::string first = Split("--cue " + Quote(sheet) + " --tags", "first");
  const std::string second = Split("--cue " + Quote(back) + " --tags", "second");
  const std::vector<std::string> names = test::EntryNames(first);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(test::EntryNames(second), names);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(test::ReadFile(second + "/" + name), test::ReadFile(first + "/" + name));
  }
  // And the sheet itself reads the same the second time round.
  EXPECT_EQ(Cli("marks --to cue --cue " + Quote(back) + " " + Quote(source)).out, written.out);
}

// A list file of Windows' Shift-JIS gives label files of UTF-8, as every editor reads them.
TEST_F(CueTagsCli, LabelsOfAShiftJisListAreUtf8) {
  const std::string list = "1 WRITE 0 1000 \x83\x65\x83\x58\x83\x67\r\n2 WRITE 1000 2000 \xb6\xc5\r\n";
  test::WriteFile(source + ".txt", test::Bytes(list.begin(), list.end()));
  const test::Shell labels = Cli("marks --to labels " + Quote(source));
  ASSERT_EQ(labels.status, 0);
  EXPECT_EQ(labels.out, "0.000000\t1.000000\t\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\n"
                        "1.000000\t2.000000\t\xEF\xBD\xB6\xEF\xBE\x85\n");
}

}  // namespace
}  // namespace k7
