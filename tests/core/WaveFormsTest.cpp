// Every header form recorders and audio tools write, built here field by field: extensible fmt
// chunks, chunks before and between fmt and data with their pad bytes, RF64 with its ds64.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Bytes.h"
#include "core/SampleFormat.h"
#include "core/WaveHeader.h"
#include "support/FakeToolkit.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using test::Bytes;
using test::Chunk;
using test::WaveRecipe;
using Lines = std::vector<std::string>;

// Writes `bytes` as in.wav in `dir` and opens it for reading, as a source is opened.
FileHandle OpenWritten(const test::TempDir& dir, const Bytes& bytes) {
  test::WriteFile(dir.File("in.wav"), bytes);
  return FileHandle::OpenForReading(dir.File("in.wav"));
}

// `bytes` written, opened and its header read; the file stays open where the header left it.
struct ReadForm {
  // The tests unpack a ReadForm by position into five names, so the order of the members is part
  // of its use.
  explicit ReadForm(const Bytes& bytes) : file(OpenWritten(dir, bytes)), parsed(ParseWaveHeader(file, header, toolkit)) {}
  // Members initialise in the order they are declared here, not in that of the constructor's list.
  // The directory has to exist before OpenWritten uses it, and file, toolkit and header before
  // ParseWaveHeader works on them.
  test::TempDir dir;
  FileHandle file;
  test::FakeToolkit toolkit;
  WaveHeader header;
  bool parsed;
};

struct FormCase {
  std::string name;
  WaveRecipe recipe;
  Lines formLines;  // lines beyond a plain PCM file's, in order
  SampleKind kind = SampleKind::Integer;
};

std::string DataText(std::size_t bytes) { return std::to_string(bytes); }

// The lines that name a form: those a plain PCM file never logs.
Lines FormLines(const Lines& log) {
  Lines lines;
  // Matches whole prefixes, since a plus sign alone does not mark a form: "+sub chanck 2" stands
  // in a plain file's log too. The log's order is kept, and the cases compare it.
  std::copy_if(log.begin(), log.end(), std::back_inserter(lines),
               [](const std::string& line) { return line.starts_with("+skip") || line.starts_with("+extensible") ||
                                                    line.starts_with("+RF64"); });
  return lines;
}

WaveRecipe Extensible(std::uint16_t channels, std::uint16_t bits, std::uint16_t subFormat) {
  WaveRecipe recipe;
  recipe.extensible = true;
  recipe.channels = channels;
  recipe.bitsPerSample = bits;
  recipe.subFormat = subFormat;
  recipe.channelMask = (1u << channels) - 1;
  recipe.data = test::CountingData(static_cast<std::size_t>(channels * bits / 8) * 25);
  return recipe;
}

std::string MaskText(std::uint16_t channels) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", (1u << channels) - 1);
  return text;
}

std::vector<FormCase> Cases() {
  std::vector<FormCase> cases;
  const std::pair<std::uint16_t, std::uint16_t> codings[] = {{16, 1}, {24, 1}, {32, 1}, {32, 3}, {64, 3}};
  for (const auto& [bits, subFormat] : codings) {
    for (std::uint16_t channels = 1; channels <= 8; ++channels) {
      for (const bool fact : {false, true}) {
        FormCase c;
        c.recipe = Extensible(channels, bits, subFormat);
        if (fact) c.recipe.chunksBeforeData = {{"fact", {25, 0, 0, 0}}};
        c.kind = subFormat == 3 ? SampleKind::Float : SampleKind::Integer;
        const std::string coding = subFormat == 3 ? "float" : "PCM";
        c.name = coding + std::to_string(bits) + "x" + std::to_string(channels) + (fact ? "Fact" : "");
        c.formLines = {"+extensible " + coding + " " + std::to_string(bits) + " bits, mask " + MaskText(channels)};
        cases.push_back(c);
      }
    }
  }
  FormCase valid = {"validBitsBelowContainer", Extensible(2, 24, 1), {"+extensible PCM 24 bits, 20 valid, mask 0x3"}};
  valid.recipe.validBits = 20;
  cases.push_back(valid);

  const Chunk junk{"JUNK", Bytes(28, 0)};
  const Chunk bext{"bext", Bytes(7, 'b')};  // odd: a pad byte follows
  const Chunk list{"LIST", Bytes(13, 'l')};
  WaveRecipe before;
  before.data = test::CountingData(400);
  before.chunksBeforeFmt = {junk, bext, list};
  cases.push_back({"chunksBeforeFmt", before, {"+skip JUNK 28", "+skip bext 7", "+skip LIST 13"}});
  WaveRecipe around = before;
  around.chunksBeforeData = {{"iXML", Bytes(9, 'x')}, {"cue ", Bytes(28, 0)}};
  cases.push_back({"chunksAroundFmt", around, {"+skip JUNK 28", "+skip bext 7", "+skip LIST 13"}});
  WaveRecipe afterOdd;
  afterOdd.data = test::CountingData(400);
  // "data" inside a body would fool a byte search; the sizes lead past it.
  afterOdd.chunksBeforeData = {{"LIST", {'d', 'a', 't', 'a', 1, 0, 0}}, {"fact", {4, 0, 0, 0}}};
  cases.push_back({"oddChunksAfterFmtHoldingTheLettersData", afterOdd, {}});

  WaveRecipe placeholder = Extensible(2, 24, 1);  // as ffmpeg's -rf64 auto below 4 GiB
  placeholder.chunksBeforeFmt = {junk};
  cases.push_back({"riffWithJunkPlaceholder", placeholder, {"+skip JUNK 28", "+extensible PCM 24 bits, mask 0x3"}});
  WaveRecipe rf64;
  rf64.rf64 = true;
  rf64.data = test::CountingData(400);
  cases.push_back({"rf64", rf64, {"+skip ds64 28", "+RF64 data size 400"}});
  WaveRecipe rf64Junk = Extensible(6, 32, 3);
  rf64Junk.rf64 = true;
  rf64Junk.chunksBeforeFmt = {junk};
  rf64Junk.chunksBeforeData = {{"fact", {25, 0, 0, 0}}};
  cases.push_back({"rf64WithJunkAndFact",
                   rf64Junk,
                   {"+skip ds64 28", "+skip JUNK 28", "+extensible float 32 bits, mask 0x3F",
                    "+RF64 data size " + DataText(rf64Junk.data.size())},
                   SampleKind::Float});
  return cases;
}

class WaveForms : public testing::TestWithParam<FormCase> {};

TEST_P(WaveForms, OpenAtTheirFirstSampleWithTheirDataAndWriteTheSameFormat) {
  const FormCase& c = GetParam();
  const Bytes bytes = test::BuildWave(c.recipe);
  ReadForm form(bytes);
  auto& [dir, file, toolkit, header, parsed] = form;
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(toolkit.boxes.empty());
  EXPECT_EQ(FormLines(toolkit.log), c.formLines);
  EXPECT_EQ(file.Tell(), static_cast<std::int64_t>(bytes.size() - c.recipe.data.size()));
  EXPECT_EQ(header.DataPresent, c.recipe.data.size());
  EXPECT_EQ(header.Channels, c.recipe.channels);
  EXPECT_EQ(SampleCodingOf(header), (SampleCoding{c.kind, c.recipe.bitsPerSample / 8}));

  // The output carries the fmt chunk as the source has it (an extensible one in 40 bytes), a fact
  // chunk counting the frames of float samples, nothing else of the source's, and a RIFF size
  // that is the file's length less 8.
  const Bytes out = EncodeWaveHeader(header, 1000);
  WaveRecipe plain = c.recipe;
  plain.chunksBeforeFmt.clear();
  plain.chunksBeforeData.clear();
  if (c.kind != SampleKind::Integer) {
    Bytes frames(4);
    EncodeLe32(1000 / test::BlockAlignOf(c.recipe), frames.data());
    plain.chunksBeforeData = {{"fact", frames}};
  }
  plain.rf64 = false;
  const Bytes fmtChunk = test::BuildWaveHeader(plain, 1000);
  EXPECT_EQ(out, fmtChunk);
  EXPECT_EQ(DecodeLe32(out.data() + 4), out.size() - 8 + 1000);
}

INSTANTIATE_TEST_SUITE_P(WaveHeader, WaveForms, testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

struct RefusedForm {
  std::string name;
  Bytes bytes;
  Lines lastLines;  // the log's end
  // A trailing PATH stands for the path of in.wav, which is not known until the test has made its
  // directory.
  std::string box;
};

Bytes WithFmtByte(WaveRecipe recipe, std::size_t fmtOffset, std::uint8_t value) {
  Bytes bytes = test::BuildWave(recipe);
  bytes[20 + fmtOffset] = value;
  return bytes;
}

std::vector<RefusedForm> Refusals() {
  const WaveRecipe pcm = Extensible(2, 16, 1);
  WaveRecipe adpcm = pcm;
  adpcm.subFormat = 2;
  WaveRecipe cutJunk;
  cutJunk.chunksBeforeFmt = {{"JUNK", Bytes(28, 0)}};
  Bytes junkLeadingOut = test::BuildWave(cutJunk);
  junkLeadingOut[19] = 0x7F;  // JUNK's size leads out of the file: it is read as the fmt chunk
  WaveRecipe shortFmt;
  shortFmt.fmtSize = 30;
  WaveRecipe float16 = Extensible(2, 16, 3);
  WaveRecipe float24 = Extensible(2, 24, 3);
  WaveRecipe validAbove = Extensible(2, 24, 1);
  validAbove.validBits = 40;
  WaveRecipe classicFloat16;
  classicFloat16.formatTag = 3;
  Bytes avi = test::BuildWave(WaveRecipe{});
  std::copy_n("AVI ", 4, avi.begin() + 8);
  Bytes rifx = test::BuildWave(WaveRecipe{});
  std::copy_n("RIFX", 4, rifx.begin());
  const char* bad = "WaveFormAtex is bad";
  const char* notAWave = "not a wave file: PATH";
  const Lines classicFmtLines = {"fmt ", "16", " freq=44100", " nchannel=2", " navg=176400", " nblock=4"};
  return {
      {"otherSubFormat", test::BuildWave(adpcm),
       {"40", "+extensible sub-format 00000002-0000-0010-8000-00AA00389B71 is neither PCM nor float"}, bad},
      {"otherGuid", WithFmtByte(pcm, 39, 0x72),
       {"40", "+extensible sub-format 00000001-0000-0010-8000-00AA00389B72 is neither PCM nor float"}, bad},
      {"cbSizeTooSmall", WithFmtByte(pcm, 16, 10), {"40", "+extensible fmt with cbSize 10 is not readable"}, bad},
      {"fmtBetweenClassicAndExtensible", test::BuildWave(shortFmt), {"fmt ", "30"}, bad},
      {"chunkSizeLeadingOut", junkLeadingOut, {"JUNK", "2130706460"}, bad},
      {"extensibleFloatOf16Bits", test::BuildWave(float16),
       {"40", "+extensible float 16 bits is not readable: float samples have 32 or 64"}, bad},
      {"extensibleFloatOf24Bits", test::BuildWave(float24),
       {"40", "+extensible float 24 bits is not readable: float samples have 32 or 64"}, bad},
      {"validBitsAboveTheContainer", test::BuildWave(validAbove),
       {"40", "+extensible PCM 24 bits with 40 valid is not readable: more valid bits than the sample holds"}, bad},
      {"classicFloatOf16Bits", test::BuildWave(classicFloat16),
       {"16", "+float 16 bits is not readable: float samples have 32 or 64"}, bad},
      {"aviForm", avi, classicFmtLines, notAWave},
      {"rifxStart", rifx, classicFmtLines, notAWave},
  };
}

class WaveFormRefusals : public testing::TestWithParam<RefusedForm> {};

TEST_P(WaveFormRefusals, NameWhatWasFound) {
  ReadForm form(GetParam().bytes);
  auto& [dir, file, toolkit, header, parsed] = form;
  EXPECT_FALSE(parsed);
  const Lines& expected = GetParam().lastLines;
  // Stops here if the log is too short; the subtraction below would otherwise reach before its
  // beginning.
  ASSERT_GE(toolkit.log.size(), expected.size());
  EXPECT_EQ(Lines(toolkit.log.end() - static_cast<std::ptrdiff_t>(expected.size()), toolkit.log.end()), expected);
  ASSERT_EQ(toolkit.boxes.size(), 1u);
  std::string box = GetParam().box;
  if (box.ends_with("PATH")) box.replace(box.size() - 4, 4, dir.File("in.wav"));
  EXPECT_EQ(toolkit.boxes[0].text, box);
}

TEST(WaveHeader, ADataChunkBeforeTheFmtChunkIsTheData) {
  WaveRecipe recipe;
  recipe.data = test::CountingData(400);
  const Bytes classic = test::BuildWave(recipe);
  // RIFF header, data chunk, then the fmt chunk: a plain file's chunks in the other order.
  const Bytes fmtChunk(classic.begin() + 12, classic.begin() + 36);
  const Bytes dataChunk(classic.begin() + 36, classic.end());
  Bytes bytes(classic.begin(), classic.begin() + 12);
  bytes.insert(bytes.end(), dataChunk.begin(), dataChunk.end());
  bytes.insert(bytes.end(), fmtChunk.begin(), fmtChunk.end());
  ReadForm form(bytes);
  auto& [dir, file, toolkit, header, parsed] = form;
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(toolkit.boxes.empty());
  EXPECT_EQ(FormLines(toolkit.log), (Lines{"+skip data 400"}));
  EXPECT_EQ(Lines(toolkit.log.end() - 3, toolkit.log.end()), (Lines{"+sub chanck 2", "data", "400"}));
  EXPECT_EQ(file.Tell(), 20);
  EXPECT_EQ(header.DataPresent, 400u);
  EXPECT_EQ(header.SampleRate, 44100u);
}

INSTANTIATE_TEST_SUITE_P(WaveHeader, WaveFormRefusals, testing::ValuesIn(Refusals()),
                         [](const auto& info) { return info.param.name; });

TEST(WaveHeader, ALongerExtensibleFmtIsWrittenInItsStandardFortyBytes) {
  const WaveRecipe recipe = Extensible(2, 24, 1);
  Bytes bytes = test::BuildWave(recipe);
  bytes.insert(bytes.begin() + 20 + 40, 8, 0xEE);  // cbSize 30: eight bytes beyond the extension
  EncodeLe32(48, bytes.data() + 16);
  EncodeLe16(30, bytes.data() + 20 + 16);
  EncodeLe32(DecodeLe32(bytes.data() + 4) + 8, bytes.data() + 4);
  ReadForm form(bytes);
  auto& [dir, file, toolkit, header, parsed] = form;
  ASSERT_TRUE(parsed);
  EXPECT_EQ(header.DataPresent, recipe.data.size());
  WaveRecipe plain = recipe;
  plain.data.clear();
  EXPECT_EQ(EncodeWaveHeader(header, 1000), test::BuildWaveHeader(plain, 1000));
}

TEST(WaveHeader, AnOddFmtChunkHasItsPadByteReadWhereItStandsAndWritten) {
  WaveRecipe recipe;
  recipe.fmtSize = 17;
  recipe.data = test::CountingData(400);
  for (const bool padded : {true, false}) {
    Bytes bytes = test::BuildWave(recipe);  // without the pad byte
    if (padded) {
      bytes.insert(bytes.begin() + 20 + 17, 0);
      EncodeLe32(DecodeLe32(bytes.data() + 4) + 1, bytes.data() + 4);
    }
    ReadForm form(bytes);
    auto& [dir, file, toolkit, header, parsed] = form;
    ASSERT_TRUE(parsed) << padded;
    EXPECT_EQ(Lines(toolkit.log.end() - 3, toolkit.log.end()), (Lines{"+sub chanck 2", "data", "400"})) << padded;
    EXPECT_EQ(file.Tell(), static_cast<std::int64_t>(bytes.size() - 400)) << padded;
    EXPECT_EQ(header.DataPresent, 400u) << padded;

    // Written with its pad byte, so that the data starts at an even offset; the RIFF size counts it.
    const Bytes out = EncodeWaveHeader(header, 1000);
    ASSERT_EQ(out.size(), 46u);
    EXPECT_EQ(DecodeLe32(out.data() + 16), 17u);
    EXPECT_EQ(out[37], 0);
    EXPECT_EQ(std::string(out.begin() + 38, out.begin() + 42), "data");
    EXPECT_EQ(DecodeLe32(out.data() + 4), 46u - 8 + 1000);
  }
}

TEST(EncodeWaveHeader, PastFourGibibytesWritesRf64WithItsDs64) {
  WaveRecipe recipe = Extensible(2, 24, 1);
  ReadForm form(test::BuildWave(recipe));
  auto& [dir, file, toolkit, header, parsed] = form;
  ASSERT_TRUE(parsed);
  // 20 + 40 + data and its pad byte is the RIFF length of a classic header: the last size that
  // fits (even, so the largest length is one short of the field's) and the first that does not.
  const std::uint64_t lastClassic = 0xFFFFFFFFull - 61;
  EXPECT_EQ(EncodeWaveHeader(header, lastClassic).size(), 68u);
  EXPECT_EQ(OutputRiffSize(header, lastClassic), 0xFFFFFFFEu);
  const Bytes wide = EncodeWaveHeader(header, lastClassic + 2);  // even, as the fixture has no pad byte
  recipe.rf64 = true;
  recipe.data.clear();
  EXPECT_EQ(wide, test::BuildWaveHeader(recipe, lastClassic + 2));
  EXPECT_EQ(OutputRiffSize(header, lastClassic + 1), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace k7
