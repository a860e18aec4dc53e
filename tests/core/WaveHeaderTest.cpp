/*
 * Builds WAVE files in memory from a recipe, damages or patches chosen bytes, writes them to a
 * temporary file and checks what the header code makes of them. Parse goes through
 * ParseWaveHeader, whose lines and boxes land in a FakeToolkit; Read goes through ReadWaveHeader,
 * which returns its lines and box in the result. Two tests carry a parsed header on into
 * EncodeWaveHeader. Most expected offsets build on the plain layout: 12 bytes of RIFF header, 24
 * of fmt chunk and 8 of data chunk header put the first sample at 44.
 */
#include <gtest/gtest.h>

#include "core/WaveHeader.h"
#include "support/FakeToolkit.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using test::Box;
using test::BuildWave;
using test::Bytes;
using test::FakeToolkit;
using test::WaveRecipe;
using Lines = std::vector<std::string>;

// What one parse left behind: its verdict, the filled header, the logged lines, the boxes shown,
// and the file offset at which reading stopped.
struct Parsed {
  bool accepted;
  WaveHeader header;
  Lines log;
  std::vector<Box> boxes;
  std::int64_t position;
};

// The header comes in by value, so a test can pass one holding another file's fields and still
// compare against its own copy. The file is declared after the directory and is therefore
// destroyed before it.
Parsed Parse(const Bytes& bytes, WaveHeader header = {}) {
  test::TempDir dir;
  const std::string path = dir.File("in.wav");
  test::WriteFile(path, bytes);
  FileHandle file = FileHandle::OpenForReading(path);
  FakeToolkit toolkit;
  const bool accepted = ParseWaveHeader(file, header, toolkit);
  // Tell() is taken after the parse, so position shows how far the parser consumed the file,
  // refused or not.
  return {accepted, header, toolkit.log, toolkit.boxes, file.Tell()};
}

// With the default 400 data bytes the file is 444 bytes long and its RIFF size is 436, the file
// without its first 8 bytes. Tests change single fields of the returned recipe before building.
WaveRecipe Canonical(std::size_t dataBytes = 400) {
  WaveRecipe recipe;
  recipe.data = test::CountingData(dataBytes);
  return recipe;
}

TEST(ParseWaveHeader, CanonicalHeaderLogsThirteenLinesAndStopsAtTheFirstSample) {
  const Parsed p = Parse(BuildWave(Canonical()));
  EXPECT_TRUE(p.accepted);
  EXPECT_EQ(p.log, (Lines{"RIFF", "436", "WAVE", "+sub chanck 1", "fmt ", "16", " freq=44100",
                          " nchannel=2", " navg=176400", " nblock=4", "+sub chanck 2", "data",
                          "400"}));
  EXPECT_TRUE(p.boxes.empty());
  // 12 + 24 + 8: the parser leaves the file at the first sample, ready for the data to be read.
  EXPECT_EQ(p.position, 44);
  EXPECT_EQ(IdText(p.header.DataId), "data");
  EXPECT_EQ(p.header.SampleRate, 44100u);
  EXPECT_EQ(p.header.Channels, 2);
  EXPECT_EQ(p.header.BlockAlign, 4);
  EXPECT_EQ(p.header.DataSize, 400u);
}

TEST(ParseWaveHeader, Fmt18ZeroesCbSizeAndTheOutputHeaderIs46Bytes) {
  WaveRecipe recipe = Canonical();
  recipe.fmtSize = 18;
  recipe.cbSize = 0x1234;
  const Parsed p = Parse(BuildWave(recipe));
  ASSERT_TRUE(p.accepted);
  // Bytes 16 and 17 of the fmt body are the cbSize field. The file holds 0x1234 there, so zeros
  // show that the parser cleared them and did not merely copy them.
  EXPECT_EQ(p.header.FmtData[16], 0);
  EXPECT_EQ(p.header.FmtData[17], 0);
  EXPECT_EQ(p.position, 46);
  const Bytes header = EncodeWaveHeader(p.header, 964);
  ASSERT_EQ(header.size(), 46u);
  // The fmt body starts at offset 20, so its bytes 16 and 17 sit at 36 and 37 of the encoded
  // header, and the data id moves from 36 to 38.
  EXPECT_EQ(header[36], 0);
  EXPECT_EQ(header[37], 0);
  EXPECT_EQ(std::string(header.begin() + 38, header.begin() + 42), "data");
}

TEST(ParseWaveHeader, FactChunkIsReadAsTwelveBytes) {
  WaveRecipe recipe = Canonical();
  recipe.fmtSize = 18;
  recipe.chunksBeforeData = {{"fact", {1, 2, 3, 4}}};
  const Parsed p = Parse(BuildWave(recipe));
  ASSERT_TRUE(p.accepted);
  // The first 11 lines run from "RIFF" to "+sub chanck 2" and are the same for any chunk that
  // follows, so the comparison starts at the id of the chunk after fmt.
  const Lines tail(p.log.begin() + 11, p.log.end());
  EXPECT_EQ(tail, (Lines{"fact", "4", "warning: fact chanck has", "data", "data", "400"}));
  // The fmt chunk of 18 ends at 38, the fact chunk takes 8 + 4 bytes up to 50, and the data
  // header's 8 bytes end at 58.
  EXPECT_EQ(p.position, 58);
  EXPECT_EQ(p.header.DataSize, 400u);
}

TEST(ParseWaveHeader, ListChunkIsPassedOverByTheByteSearch) {
  WaveRecipe recipe = Canonical();
  recipe.chunksBeforeData = {{"LIST", Bytes(26, 'x')}};
  const Parsed p = Parse(BuildWave(recipe));
  ASSERT_TRUE(p.accepted);
  const Lines tail(p.log.begin() + 11, p.log.end());
  EXPECT_EQ(tail, (Lines{"LIST", "26", "error:head is not 'data' ", " find <data>", "400"}));
  // The LIST header ends at 44, its body of 26 bytes at 70, and the data header found after it at
  // 78, where the samples begin.
  EXPECT_EQ(p.position, 44 + 8 + 26);
  EXPECT_EQ(IdText(p.header.DataId), "data");
}

// The junk header lies at 36 to 43, with its size in 40 to 43. The size 40000 is 0x00009C40, so
// setting the top byte gives 0x7F009C40. The real data header starts at 40044, past the point at
// 32812 where the scan gives up. The file is still accepted, with the id set to "data" and the
// junk chunk's size left as the data size.
TEST(ParseWaveHeader, NoDataWithinReachKeepsTheOtherChunksSize) {
  WaveRecipe recipe = Canonical(0);
  recipe.chunksBeforeData = {{"junk", Bytes(40000, 'x')}};
  Bytes bytes = BuildWave(recipe);
  bytes[43] = 0x7F;  // a damaged size that leads out of the file: only the search is left
  const Parsed p = Parse(bytes);
  ASSERT_TRUE(p.accepted);
  EXPECT_EQ(p.log.back(), "error:head is not 'data' ");
  EXPECT_EQ(p.header.DataSize, 0x7F009C40u);
  EXPECT_EQ(IdText(p.header.DataId), "data");
  EXPECT_EQ(p.position, 44 + 32768);  // the scan stops after its 32768 one-byte reads
}

TEST(ParseWaveHeader, ScanEndsQuietlyAtEndOfFile) {
  WaveRecipe recipe = Canonical(0);
  recipe.chunksBeforeData = {{"junk", Bytes(10, 'x')}};
  Bytes bytes = BuildWave(recipe);
  bytes.resize(bytes.size() - 8);  // drop the data chunk's header
  const Parsed p = Parse(bytes);
  EXPECT_TRUE(p.accepted);
  EXPECT_EQ(p.log.back(), "error:head is not 'data' ");
  // With no data header to find, the size stays that of the junk chunk, 10, and reaching the end
  // of the file is neither a refusal nor a further log line.
  EXPECT_EQ(p.header.DataSize, 10u);
}

class ParseWaveHeaderRefuses : public testing::TestWithParam<std::uint32_t> {};

// The fields of the file read before no longer stand in for those a refused one leaves unread
// (they did once, and a join took the previous file's fields for a broken one).
TEST_P(ParseWaveHeaderRefuses, OversizedFmtAfterItsSizeLineKeepingNoEarlierField) {
  WaveHeader earlier;
  earlier.SampleRate = 8000;
  earlier.DataSize = 77;
  earlier.FmtData[0] = 0xAB;
  WaveRecipe recipe = Canonical();
  recipe.fmtSize = GetParam();
  const Parsed p = Parse(BuildWave(recipe), earlier);
  EXPECT_FALSE(p.accepted);
  EXPECT_EQ(p.log, (Lines{"RIFF", std::to_string(BuildWave(recipe).size() - 8), "WAVE",
                          "+sub chanck 1", "fmt ",
                          std::to_string(static_cast<std::int32_t>(GetParam()))}));
  EXPECT_EQ(p.boxes, (std::vector<Box>{{"WaveFormAtex is bad", "ErrorMessage", BoxIcon::None}}));
  EXPECT_EQ(p.header.FmtSize, static_cast<std::int32_t>(GetParam()));
  EXPECT_EQ(p.header.SampleRate, 0u);
  EXPECT_EQ(p.header.DataSize, 0u);
  EXPECT_EQ(p.header.FmtData[0], 0);
}

INSTANTIATE_TEST_SUITE_P(WaveHeader, ParseWaveHeaderRefuses,
                         testing::Values(19u, 40u, 0xFFFFFFFFu /* -1 */));

// A file ending inside its fmt chunk took the previous file's bytes for the fields it lacks
// once; now they are zero, and a header without a frame size describes no sound.
TEST(ParseWaveHeader, FileEndingInsideItsFmtTakesNoFieldFromTheFileBefore) {
  WaveHeader earlier;
  earlier.DataSize = 0x11223344;
  earlier.FmtData[6] = 0xBB;  // the high half of the previous file's rate
  earlier.FmtData[7] = 0xAA;
  Bytes bytes = BuildWave(Canonical());
  bytes.resize(26);  // ends two bytes into the sample rate
  const Parsed p = Parse(bytes, earlier);
  EXPECT_FALSE(p.accepted);
  EXPECT_EQ(p.header.SampleRate, 44100u);
  EXPECT_EQ(p.header.DataSize, 0u);
  ASSERT_EQ(p.boxes.size(), 1u);
  // rfind with position 0 matches at the start of the text alone, which makes it a prefix test;
  // the remainder of the message is left unchecked.
  EXPECT_EQ(p.boxes[0].text.rfind("no sound: block align 0: ", 0), 0u) << p.boxes[0].text;
}

TEST(ParseWaveHeader, LogsSizesAsSigned) {
  Bytes bytes = BuildWave(Canonical());
  // Bytes 4 to 7 hold the RIFF size. All ones is logged as -1, and the file is accepted all the
  // same, so this field does not decide the verdict here.
  for (int i = 4; i < 8; ++i) bytes[i] = 0xFF;
  const Parsed p = Parse(bytes);
  ASSERT_TRUE(p.accepted);
  EXPECT_EQ(p.log[1], "-1");
  EXPECT_EQ(p.log[2], "WAVE");
}

// Neither RIFF nor RF64/BW64 at the start, another form type than WAVE, or too short for the
// RIFF header: the fmt lines
// are logged as they always were, then a box names the file.
struct NotAWaveCase {
  // Becomes the suffix of the test's name, so it has to be unique and made of characters gtest
  // allows there.
  const char* name;
  Bytes bytes;
  // How many lines are logged before the refusal. It is 10, from "RIFF" to " nblock=", even for an
  // empty file; "+sub chanck 2" is not reached.
  std::size_t lines;
};

class ParseWaveHeaderNotAWave : public testing::TestWithParam<NotAWaveCase> {};

// Opens the file itself instead of calling Parse, because the expected box text contains the path,
// which Parse does not hand back.
TEST_P(ParseWaveHeaderNotAWave, IsRefusedWithABoxNamingTheFile) {
  test::TempDir dir;
  const std::string path = dir.File("in.wav");
  test::WriteFile(path, GetParam().bytes);
  FileHandle file = FileHandle::OpenForReading(path);
  FakeToolkit toolkit;
  WaveHeader header;
  EXPECT_FALSE(ParseWaveHeader(file, header, toolkit));
  EXPECT_EQ(toolkit.log.size(), GetParam().lines);
  EXPECT_EQ(toolkit.boxes, (std::vector<Box>{{"not a wave file: " + path, "ErrorMessage", BoxIcon::None}}));
}

Bytes WithTag(const char* tag) {
  Bytes bytes = BuildWave(Canonical());
  std::copy(tag, tag + 4, bytes.begin());
  return bytes;
}

Bytes WithFormType(const char* form) {
  Bytes bytes = BuildWave(Canonical());
  std::copy(form, form + 4, bytes.begin() + 8);
  return bytes;
}

// A count of 11 leaves the file one byte short of the 12-byte RIFF header.
Bytes FirstBytes(Bytes bytes, std::size_t count) {
  bytes.resize(count);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(WaveHeader, ParseWaveHeaderNotAWave,
                         testing::Values(NotAWaveCase{"empty", {}, 10}, NotAWaveCase{"elevenBytes", FirstBytes(WithTag("RIFF"), 11), 10},
                                         NotAWaveCase{"rifx", WithTag("RIFX"), 10},
                                         NotAWaveCase{"lowerCase", WithTag("riff"), 10},
                                         NotAWaveCase{"formWavx", WithFormType("WAVX"), 10},
                                         NotAWaveCase{"formAvi", WithFormType("AVI "), 10}),
                         [](const auto& info) { return std::string(info.param.name); });

WaveReading Read(const Bytes& bytes) {
  test::TempDir dir;
  const std::string path = dir.File("in.wav");
  test::WriteFile(path, bytes);
  FileHandle file = FileHandle::OpenForReading(path);
  return ReadWaveHeader(file);
}

ChunkId Id(const char* text) {
  ChunkId id{};
  std::copy(text, text + 4, id.begin());
  return id;
}

// Each chunk is listed by the offset of its id and its size without padding. LIST at 108 has 13
// bytes and ends at 129, so a pad byte moves data to 130. Its samples start at 138 and the 401
// bytes end at 539, so the pad byte added by hand puts the cue chunk at 540.
TEST(ReadWaveHeader, GivesEveryChunkByIdOffsetAndSizeAndTheFormWithoutLogging) {
  WaveRecipe recipe = Canonical(401);  // an odd data chunk
  recipe.rf64 = true;
  recipe.chunksBeforeFmt = {{"JUNK", Bytes(28, 0)}};
  recipe.chunksBeforeData = {{"LIST", Bytes(13, 'i')}};
  Bytes bytes = BuildWave(recipe);
  const Bytes cue = {0 /* the data's pad byte */, 'c', 'u', 'e', ' ', 4, 0, 0, 0, 0, 0, 0, 0};
  bytes.insert(bytes.end(), cue.begin(), cue.end());
  const WaveReading reading = Read(bytes);
  ASSERT_TRUE(reading.Accepted);
  EXPECT_EQ(reading.Form, WaveForm::Rf64);
  EXPECT_EQ(reading.Chunks, (std::vector<WaveChunk>{{Id("ds64"), 12, 28},
                                                    {Id("JUNK"), 48, 28},
                                                    {Id("fmt "), 84, 16},
                                                    {Id("LIST"), 108, 13},
                                                    {Id("data"), 130, 401},
                                                    {Id("cue "), 540, 4}}));
  EXPECT_EQ(reading.Header.DataOffset, 138);
  EXPECT_EQ(reading.Header.DataPresent, 401u);
  // The lines it carries are those a parse shows, and no box.
  const Parsed parsed = Parse(bytes);
  EXPECT_EQ(reading.Lines, parsed.log);
  EXPECT_FALSE(reading.Box);
  // FormatLineCount splits the lines: those before it belong to the RIFF header and fmt, and the
  // first one after it opens the second sub-chunk.
  EXPECT_EQ(Lines(reading.Lines.begin() + static_cast<std::ptrdiff_t>(reading.FormatLineCount), reading.Lines.end())[0],
            "+sub chanck 2");
}

TEST(ReadWaveHeader, AReadingDependsOnItsFileAloneAndSaysWhatWasWrong) {
  WaveRecipe rateZero = Canonical();
  rateZero.sampleRate = 0;
  const WaveReading refused = Read(BuildWave(rateZero));
  EXPECT_FALSE(refused.Accepted);
  EXPECT_FALSE(refused.FormatAccepted);
  ASSERT_TRUE(refused.Box);
  EXPECT_EQ(refused.Box->Text.rfind("no sound: sample rate 0: ", 0), 0u);
  EXPECT_EQ(refused.Box->Title, "ErrorMessage");
  // After another file, a file reads as it does alone: the same lines, box and fields.
  const WaveReading alone = Read(BuildWave(Canonical()));
  // The result is dropped on purpose: this read of a refused file only stands between the two
  // reads being compared, to show that nothing carries over.
  Read(BuildWave(rateZero));
  const WaveReading after = Read(BuildWave(Canonical()));
  EXPECT_EQ(after.Lines, alone.Lines);
  EXPECT_EQ(after.Header.SampleRate, 44100u);
  EXPECT_FALSE(after.Box);
}

// How the header's sizes and fmt are taken, by the bytes that say it: a header never finished
// runs to the file's end and says so; a classic fmt padded with zeros to 20, 22 or 24 bytes is
// PCM; a header of no sound is refused naming what it lacks.
struct TakenCase {
  std::string name;
  Bytes bytes;
  bool accepted;
  // Compared for accepted rows only; refused rows hold 0 here as a filler.
  std::uint64_t dataPresent;
  std::string lastLineOrBox;  // the last log line when accepted, the box's start when refused
};

// Writes the value low byte first over four bytes at the offset. The bytes come in by value, so
// calls can be nested to patch several fields while the source image stays as it was.
Bytes WithLe32(Bytes bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  return bytes;
}

Bytes WithLe16(Bytes bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
  return bytes;
}

Bytes Padded(std::uint32_t fmtSize) {
  WaveRecipe recipe = Canonical();
  recipe.fmtSize = fmtSize;
  return BuildWave(recipe);
}

// The patched offsets are those of the 44-byte layout: RIFF size at 4, format at 20, channels at
// 22, rate at 24, block align at 32, data size at 40. A data size of 0 means an unfinished header
// when the RIFF size is 0 or 36, the header alone. With 444 the RIFF size covers bytes beyond the
// header, so the 0 is taken as it stands. A block align of 6 is refused since 2 channels of 16
// bits take 4 bytes.
std::vector<TakenCase> TakenCases() {
  const Bytes plain = BuildWave(Canonical());
  const char* unfinished = "+data size 0: a header never finished; the data is read to the end of the file";
  Bytes dataThenList = WithLe32(WithLe32(plain, 40, 0), 4, 36 + 8 + 400);  // the RIFF size counts the bytes after
  WaveRecipe noFmt;
  noFmt.data = test::CountingData(400);
  Bytes onlyData = BuildWave(noFmt);
  // Cuts out the whole fmt chunk, 8 bytes of header and 16 of body, so the data chunk follows the
  // RIFF header directly.
  onlyData.erase(onlyData.begin() + 12, onlyData.begin() + 36);
  return {
      {"dataSizeZeroRiffSizeZero", WithLe32(WithLe32(plain, 40, 0), 4, 0), true, 400, unfinished},
      {"dataSizeZeroRiffSizeOfTheHeader", WithLe32(WithLe32(plain, 40, 0), 4, 36), true, 400, unfinished},
      {"dataSizeZeroBeforeAnotherChunk", dataThenList, true, 0, "0"},
      {"fmtPaddedTo20", Padded(20), true, 400, "400"},
      {"fmtPaddedTo22", Padded(22), true, 400, "400"},
      {"fmtPaddedTo24", Padded(24), true, 400, "400"},
      {"rateZero", WithLe32(plain, 24, 0), false, 0, "no sound: sample rate 0: "},
      {"channelsZero", WithLe16(plain, 22, 0), false, 0, "no sound: 0 channels: "},
      {"blockAlignZero", WithLe16(plain, 32, 0), false, 0, "no sound: block align 0: "},
      {"blockAlignNotTheChannels", WithLe16(plain, 32, 6), false, 0, "no sound: block align 6 is not 2 channels of 16 bits: "},
      {"noFmtChunk", onlyData, false, 0, "no sound: no fmt chunk: "},
      {"ac3", WithLe16(plain, 20, 0x2000), false, 0, "not PCM: format 0x2000 (AC-3): "},
  };
}

class HeaderTaken : public testing::TestWithParam<TakenCase> {};

TEST_P(HeaderTaken, AsItsBytesSay) {
  const TakenCase& c = GetParam();
  const WaveReading reading = Read(c.bytes);
  EXPECT_EQ(reading.Accepted, c.accepted);
  if (c.accepted) {
    EXPECT_FALSE(reading.Box);
    EXPECT_EQ(reading.Header.DataPresent, c.dataPresent);
    EXPECT_EQ(reading.Lines.back(), c.lastLineOrBox);
  } else {
    ASSERT_TRUE(reading.Box);
    EXPECT_EQ(reading.Box->Text.rfind(c.lastLineOrBox, 0), 0u) << reading.Box->Text;
  }
}

INSTANTIATE_TEST_SUITE_P(ReadWaveHeader, HeaderTaken, testing::ValuesIn(TakenCases()),
                         [](const auto& info) { return info.param.name; });

// The header was parsed from a file with 400 data bytes but is encoded for 1000, so a match with
// the start of a 1000-byte file shows that both sizes, 1036 and 1000, come from the argument and
// not from the parsed fields.
TEST(EncodeWaveHeader, CanonicalLayout) {
  const Parsed p = Parse(BuildWave(Canonical()));
  const Bytes header = EncodeWaveHeader(p.header, 1000);
  const Bytes expected = BuildWave(Canonical(1000));
  EXPECT_EQ(header, Bytes(expected.begin(), expected.begin() + 44));
}

}  // namespace
}  // namespace k7
