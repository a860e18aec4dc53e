/*
 * Checks WriteSegment and its helpers by cutting millisecond ranges out of generated wave files
 * and comparing the output's bytes, the log lines, the boxes and the files left in the directory.
 * MakeSource writes a source, parses its header into the caller's state and notes where the data
 * begins; Write then cuts from that same open handle, so it has to come second. Tests that need an
 * unusual header or a file of another length than the header says build the source themselves and
 * set DataStart by hand. The expected bytes come from the generated data, not from a second
 * reading of the source.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "core/WaveHeader.h"
#include "split/SegmentWriter.h"
#include "support/FakeToolkit.h"
#include "support/FileSizeLimit.h"
#include "support/SplitCaller.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using test::Box;
using test::Bytes;
using Lines = std::vector<std::string>;

// The four bytes of a size field as a wave header stores it, low byte first, for comparing with a
// slice of the output.
Bytes Le32(std::uint32_t value) {
  Bytes out;
  test::PutLe32(out, value);
  return out;
}

// Takes the left side by value and appends to it, so a chain of + builds a whole expected file
// from its pieces.
Bytes operator+(Bytes left, const Bytes& right) {
  left.insert(left.end(), right.begin(), right.end());
  return left;
}

struct OffsetCase {
  std::int32_t ms;
  std::uint32_t rate;
  std::uint16_t blockAlign;
  // Whole frames times blockAlign, counted from the first data byte and not from the start of the
  // file.
  std::int64_t offset;
};

class MsToByteOffsetTruncates : public testing::TestWithParam<OffsetCase> {};

TEST_P(MsToByteOffsetTruncates, ToWholeFrames) {
  EXPECT_EQ(MsToByteOffset(GetParam().ms, GetParam().rate, GetParam().blockAlign), GetParam().offset);
}

// The first two rows pin the rounding: 145 ms at 48000 Hz is 6960 frames in exact arithmetic and
// 2050 ms at 44100 Hz is 90405, yet one frame less is expected of each. A rewrite in exact
// integers would therefore fail here and would move the cut points. The rows near the end keep
// blockAlign unsigned, saturate instead of wrapping, and give 0 for a frame size of 0.
INSTANTIATE_TEST_SUITE_P(SegmentWriter, MsToByteOffsetTruncates,
                         testing::Values(OffsetCase{145, 48000, 4, 6959 * 4},     // not 6960
                                         OffsetCase{2050, 44100, 4, 90404 * 4},   // not 90405
                                         OffsetCase{1000, 44100, 4, 176400},
                                         OffsetCase{0, 44100, 4, 0},
                                         OffsetCase{1000, 8000, 1, 8000},
                                         OffsetCase{15000000, 44100, 4, 2646000000LL},
                                         // Past the 64-bit range: saturated with the product's sign.
                                         OffsetCase{2147483647, 4294967295u, 32767, INT64_MAX},
                                         // A frame of 32768 bytes or more is no negative size.
                                         OffsetCase{2147483647, 4294967295u, 32768, INT64_MAX},
                                         OffsetCase{1000, 48000, 32768, 48000LL * 32768},
                                         OffsetCase{-2147483647 - 1, 4294967295u, 32767, INT64_MIN},
                                         OffsetCase{2147483647, 4294967295u, 0, 0}));

TEST(SwapBytePairs, ExchangesWholePairsOnly) {
  Bytes bytes{1, 2, 3, 4, 5};
  // The return value is the full count, 5, although the odd last byte has no partner and stays in
  // place.
  EXPECT_EQ(SwapBytePairs(bytes.data(), bytes.size()), 5u);
  EXPECT_EQ(bytes, (Bytes{2, 1, 4, 3, 5}));
}

// A parsed source in a temporary directory, ready for WriteSegment.
class SegmentWriterTest : public testing::Test {
 protected:
  // Keeps the recipe's data as the reference for DataRange. ASSERT_TRUE compiles in functions
  // returning void, so the results go into members; a failure leaves this helper but does not by
  // itself end the calling test.
  void MakeSource(const test::WaveRecipe& recipe) {
    data = recipe.data;
    test::WriteFile(dir.File("source.wav"), test::BuildWave(recipe));
    source = FileHandle::OpenForReading(dir.File("source.wav"));
    // The parser logs to a toolkit of its own, so toolkit.log starts with WriteSegment's first
    // line and the tests can index it: 0 is the path, 1 the range, 2 the length, 3 the size.
    test::FakeToolkit parseLog;
    ASSERT_TRUE(ParseWaveHeader(source, state.Header, parseLog));
    // Parsing leaves the handle at the first data byte, so the position has to be taken before
    // anything else moves it.
    state.DataStart = source.Tell();
  }
  void MakeSource(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::size_t bytes) {
    test::WaveRecipe recipe;
    recipe.channels = channels;
    recipe.sampleRate = rate;
    recipe.bitsPerSample = bits;
    recipe.data = test::CountingData(bytes);
    MakeSource(recipe);
  }
  int Write(SegmentRange range, SplitOptions options = {}, const std::string& name = "out.wav") {
    return WriteSegment(range, dir.File(name), source, options, state.Split(), toolkit);
  }
  Bytes Output(const std::string& name = "out.wav") { return test::ReadFile(dir.File(name)); }
  // Half-open, in offsets from the first data byte; `to` must not pass the end of the generated
  // data.
  Bytes DataRange(std::size_t from, std::size_t to) { return Bytes(data.begin() + from, data.begin() + to); }
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      names.push_back(entry.path().filename().string());
    }
    // A directory iterator gives entries in no fixed order, so they are sorted before the
    // comparison. Listing the whole directory also shows a temporary file that was left behind.
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TempDir dir;
  Bytes data;
  FileHandle source;
  test::SplitCaller state;
  test::FakeToolkit toolkit;
};

TEST_F(SegmentWriterTest, FirstSecondOfCanonicalStereo) {
  // Two seconds of source, so the end at 1000 ms is reached without clamping: 44100 frames of 4
  // bytes are 176400. The size line adds the 36 header bytes that follow the RIFF size field.
  MakeSource(2, 44100, 16, 176400 * 2);
  EXPECT_EQ(Write({0, 1000}), 0);
  EXPECT_EQ(toolkit.log, (Lines{dir.File("out.wav"), " start=0  end=176400", " length=176400",
                                " size  =176436", "+check c0=176400 = 176400"}));
  const Bytes out = Output();
  ASSERT_EQ(out.size(), 44u + 176400u);
  test::WaveRecipe canonical;
  // Zeros will do, because the data's length matters to the header and its content does not.
  canonical.data = Bytes(176400);
  const Bytes expectedHeader = test::BuildWave(canonical);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 44), Bytes(expectedHeader.begin(), expectedHeader.begin() + 44));
  EXPECT_EQ(Bytes(out.begin() + 44, out.end()), DataRange(0, 176400));
  // The rest of its bits are the umask's (see OutputPermissions).
  constexpr auto kOwner = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
  EXPECT_EQ(std::filesystem::status(dir.File("out.wav")).permissions() & kOwner, kOwner);
}

TEST_F(SegmentWriterTest, StartIsTruncatedToWholeFrames) {
  MakeSource(2, 48000, 16, 48000 * 4);
  ASSERT_EQ(Write({145, 500}), 0);
  // 145 ms gives 6959 frames, so byte 27836; 500 ms gives 24000 frames, so byte 96000.
  EXPECT_EQ(toolkit.log[1], " start=27836  end=96000");
  const Bytes out = Output();
  EXPECT_EQ(Bytes(out.begin() + 44, out.end()), DataRange(27836, 96000));
}

TEST_F(SegmentWriterTest, EndBeyondTheDataIsClampedToIt) {
  MakeSource(2, 44100, 16, 10000);
  // 60000 ms would end at byte 10584000; the data's 10000 bytes are 2500 whole frames, so the
  // clamped end needs no further rounding.
  ASSERT_EQ(Write({0, 60000}), 0);
  EXPECT_EQ(toolkit.log[1], " start=0  end=10000");
  EXPECT_EQ(Output().size(), 44u + 10000u);
}

class SegmentWriterRefuses : public SegmentWriterTest, public testing::WithParamInterface<SegmentRange> {};

TEST_P(SegmentWriterRefuses, EmptyNegativeOrPastTheEndRangesLogOnlyThePath) {
  MakeSource(2, 44100, 16, 4000);
  EXPECT_EQ(Write(GetParam()), -1);
  // The path is logged before the range is judged, and the range is judged before a file is made.
  EXPECT_EQ(toolkit.log, Lines{dir.File("out.wav")});
  EXPECT_EQ(Files(), std::vector<std::string>{"source.wav"});
}

// The last row is the close one: 23 ms is frame 1014, byte 4056, just beyond the 4000 bytes there
// are.
INSTANTIATE_TEST_SUITE_P(SegmentWriter, SegmentWriterRefuses,
                         testing::Values(SegmentRange{500, 500}, SegmentRange{600, 500},
                                         SegmentRange{-1, 500},
                                         // Starts past the 4000 data bytes (22.6 ms): no file with a
                                         // negative length.
                                         SegmentRange{1000, 2000}, SegmentRange{23, 100}));

TEST_F(SegmentWriterTest, EmptyPathDoesNothing) {
  MakeSource(2, 44100, 16, 4000);
  EXPECT_EQ(WriteSegment({0, 10}, "", source, {}, state.Split(), toolkit), -1);
  // Not even the path line is logged, unlike for a refused range.
  EXPECT_TRUE(toolkit.log.empty());
}

TEST_F(SegmentWriterTest, RawDataHasNoHeader) {
  MakeSource(2, 44100, 16, 8000);
  ASSERT_EQ(Write({0, 10}, {.RawData = true}), 0);
  // The line follows the four usual ones, so the size line is logged for raw output too, although
  // no header is written. 10 ms are 441 frames, 1764 bytes.
  EXPECT_EQ(toolkit.log[4], "Ignore header write");
  EXPECT_EQ(Output(), DataRange(0, 1764));
}

TEST_F(SegmentWriterTest, SwapExchangesEverySamplesBytes) {
  MakeSource(2, 44100, 16, 8000);
  ASSERT_EQ(Write({0, 10}, {.SwapBytes = true}), 0);
  EXPECT_EQ(toolkit.log[4], "データの配列を入れ替え　ビッグ←→リトル");
  const Bytes out = Output();
  // The generated data starts 0, 1, 2, 3, so the first two samples read 1, 0, 3, 2 after the
  // exchange.
  EXPECT_EQ(Bytes(out.begin() + 44, out.begin() + 48), (Bytes{1, 0, 3, 2}));
  Bytes expected = DataRange(0, 1764);
  SwapBytePairs(expected.data(), expected.size());
  EXPECT_EQ(Bytes(out.begin() + 44, out.end()), expected);
}

// With odd frame sizes the swap shows the copy's steps: pairs are counted from each step's start.
TEST_F(SegmentWriterTest, OneByteFramesMoveIn1024ByteStepsThenFrameByFrame) {
  // After five steps 2880 of the 8000 bytes remain, still more than 2048, so a sixth is taken and
  // 1856 are left. Those move one byte at a time, and a step of one byte holds no pair, so they
  // stay unswapped.
  MakeSource(1, 8000, 8, 16000);
  ASSERT_EQ(Write({0, 1000}, {.RawData = true, .SwapBytes = true}), 0);
  EXPECT_EQ(toolkit.log.back(), "+check c0=8000 = 8000");
  Bytes expected = DataRange(0, 8000);
  SwapBytePairs(expected.data(), 6 * 1024);  // six 1024-byte steps, then 1856 one-byte steps
  EXPECT_EQ(Output(), expected);
}

TEST_F(SegmentWriterTest, SixByteFramesEndWithAShortStep) {
  test::WaveRecipe recipe;
  recipe.channels = 3;
  recipe.sampleRate = 1000;
  recipe.data = test::CountingData(6000);
  MakeSource(recipe);
  // 500 frames of 6 bytes. After one step of 1024 there are 1976 left, which is 329 frames and 2
  // bytes over, because 1024 is no multiple of 6. Each step has an even length, so swapping the
  // whole range at once gives the same bytes.
  ASSERT_EQ(Write({0, 500}, {.RawData = true, .SwapBytes = true}), 0);  // 3000 bytes
  Bytes expected = DataRange(0, 3000);
  SwapBytePairs(expected.data(), expected.size());  // 1024, 329 × 6 and 2: all even
  EXPECT_EQ(Output(), expected);
}

// Which bytes of a 24-bit segment are exchanged shows every step: 1024 bytes while more than
// 2048 remain, then one frame at a time.
struct StepCase {
  std::int32_t endMs;  // 3 bytes a millisecond
  // Given as a number instead of being worked out from the length, so the test does not repeat the
  // rule it checks.
  std::size_t kilobyteSteps;
};

class SegmentWriterSteps : public SegmentWriterTest, public testing::WithParamInterface<StepCase> {};

TEST_P(SegmentWriterSteps, TwentyFourBitSwap) {
  test::WaveRecipe recipe;
  recipe.channels = 1;
  recipe.bitsPerSample = 24;
  recipe.sampleRate = 1000;
  recipe.data = test::CountingData(9000);
  MakeSource(recipe);
  ASSERT_EQ(Write({0, GetParam().endMs}, {.RawData = true, .SwapBytes = true}), 0);
  const auto length = static_cast<std::size_t>(GetParam().endMs) * 3;
  Bytes expected = DataRange(0, length);
  // Written out byte by byte, independent of the writer's step rule.
  std::size_t at = 0;
  for (std::size_t step = 0; step < GetParam().kilobyteSteps; ++step, at += 1024) {
    for (std::size_t i = at; i < at + 1024; i += 2) std::swap(expected[i], expected[i + 1]);
  }
  // In a 3-byte step the first two bytes change places and the third stays. The three cases all
  // end with a step of 2 bytes, for example 2502 - 1024 = 1478 = 492 × 3 + 2; the inner check
  // keeps a step of one byte from reaching past the range.
  for (; at < length; at += 3) {
    if (at + 1 < length) std::swap(expected[at], expected[at + 1]);
  }
  EXPECT_EQ(Output(), expected);
}

// The last case sits on the boundary: 3072 - 1024 leaves 2048, which is not more than 2048, so no
// second large step is taken.
INSTANTIATE_TEST_SUITE_P(SegmentWriter, SegmentWriterSteps,
                         testing::Values(StepCase{834, 1},    // 2502 bytes: 1024, then frames from 1024
                                         StepCase{1000, 1},   // 3000
                                         StepCase{1024, 1}));  // 3072: exactly 2048 left goes frame by frame

TEST_F(SegmentWriterTest, APlaceholderRiffSizeGivesWayToTheOutputsLength) {
  test::WaveRecipe recipe;
  recipe.data = test::CountingData(4000);
  Bytes bytes = test::BuildWave(recipe);
  std::fill(bytes.begin() + 4, bytes.begin() + 8, 0xFF);  // a placeholder RIFF size
  test::WriteFile(dir.File("source.wav"), bytes);
  source = FileHandle::OpenForReading(dir.File("source.wav"));
  ASSERT_TRUE(ParseWaveHeader(source, state.Header, toolkit));
  state.DataStart = 44;
  // The header was parsed with the same toolkit here, so its lines must go before the log is
  // indexed.
  toolkit.log.clear();
  ASSERT_EQ(Write({0, 10}), 0);
  EXPECT_EQ(toolkit.log[3], " size  =1800");  // 36 + 1764, the file's length less 8
  const Bytes out = Output();
  EXPECT_EQ(Bytes(out.begin() + 4, out.begin() + 8), Le32(1800));
}

TEST_F(SegmentWriterTest, TheRiffSizeCountsOnlyWhatTheOutputHolds) {
  test::WaveRecipe recipe;
  recipe.chunksBeforeData = {{"LIST", Bytes(26, 'i')}};
  recipe.data = test::CountingData(8000);
  MakeSource(recipe);
  // The LIST chunk puts 8 bytes of id and size and 26 of content before the data, which therefore
  // starts at 78 in the source but at 44 in the output.
  ASSERT_EQ(state.DataStart, 44 + 8 + 26);
  ASSERT_EQ(Write({0, 10}), 0);
  EXPECT_EQ(toolkit.log[3], " size  =1800");  // 36 + 1764: the LIST chunk is not carried over
  const Bytes out = Output();
  EXPECT_EQ(Bytes(out.begin() + 4, out.begin() + 8), Le32(1800));
  EXPECT_EQ(Bytes(out.begin() + 44, out.end()), DataRange(0, 1764));
}

// Sharing blocks puts a JUNK chunk before the data to line it up with the source's: the size
// line gives the RIFF size the header holds, the file's length less 8, JUNK chunk and all.
TEST_F(SegmentWriterTest, TheSizeLineOfASharedSegmentCountsItsJunkChunk) {
  MakeSource(2, 44100, 16, 176400);
  // The starts fall at data bytes 0, 880 and 58740, so the alignment is tried from different
  // offsets.
  for (const SegmentRange range : {SegmentRange{0, 10}, SegmentRange{5, 15}, SegmentRange{333, 500}}) {
    SCOPED_TRACE(range.StartMs);
    toolkit.log.clear();
    // Each range gets its own file, because without the extended mode an existing file is not
    // written over.
    const std::string name = "shared-" + std::to_string(range.StartMs) + ".wav";
    ASSERT_EQ(Write(range, {.ShareBlocks = true}, name), 0);
    const Bytes out = Output(name);
    // Guards the slices below, which would otherwise run past the end of a short output.
    ASSERT_GT(out.size(), 44u);
    // Byte 36 is where the data chunk begins in a plain 44-byte header; here the JUNK chunk takes
    // that place and pushes the data back.
    EXPECT_EQ(std::string(out.begin() + 36, out.begin() + 40), "JUNK");
    // The RIFF size leaves out its own four bytes and the four of the id before it.
    const auto fileRiff = static_cast<std::uint32_t>(out.size() - 8);
    EXPECT_EQ(Bytes(out.begin() + 4, out.begin() + 8), Le32(fileRiff));
    ASSERT_GE(toolkit.log.size(), 4u);
    EXPECT_EQ(toolkit.log[3], " size  =" + std::to_string(fileRiff));
  }
}

TEST_F(SegmentWriterTest, LargeSegmentWithSwapMatchesTheSource) {
  MakeSource(2, 65536, 16, 1048576 + 400);
  // 4 s × 65536 frames × 4 bytes is exactly 1 MiB, and the 400 spare bytes keep the end from being
  // clamped. Frames and steps are even in length, so one swap over the whole range gives the
  // expected bytes.
  ASSERT_EQ(Write({0, 4000}, {.RawData = true, .SwapBytes = true}), 0);  // 1048576 bytes
  Bytes expected = DataRange(0, 1048576);
  SwapBytePairs(expected.data(), expected.size());
  EXPECT_EQ(Output(), expected);
}

TEST_F(SegmentWriterTest, FramesWiderThan1024BytesAreCopied) {
  test::WaveRecipe recipe;
  recipe.channels = 600;  // 1200-byte frames
  recipe.sampleRate = 100;
  recipe.data = test::CountingData(1200 * 100);
  MakeSource(recipe);
  // One frame is already larger than the 1024-byte step, so a copy that fitted whole frames into
  // such a step would never advance. The 100 frames are the source's whole data.
  ASSERT_EQ(Write({0, 1000}, {.SwapBytes = true}), 0);
  Bytes expected = DataRange(0, 120000);
  SwapBytePairs(expected.data(), expected.size());
  const Bytes out = Output();
  EXPECT_EQ(Bytes(out.begin() + 44, out.end()), expected);
}

// A source of no channels once gave a 44-byte segment counted as written; its header is
// refused now, so no segment of it is ever written.
TEST_F(SegmentWriterTest, ZeroFrameSizeIsRefusedBeforeAnySegment) {
  // MakeSource asserts that parsing succeeds, so this source is built by hand.
  test::WaveRecipe recipe;
  recipe.channels = 0;
  recipe.data = test::CountingData(4000);
  test::WriteFile(dir.File("source.wav"), test::BuildWave(recipe));
  source = FileHandle::OpenForReading(dir.File("source.wav"));
  EXPECT_FALSE(ParseWaveHeader(source, state.Header, toolkit));
  ASSERT_EQ(toolkit.boxes.size(), 1u);
  EXPECT_EQ(toolkit.boxes[0].text, "no sound: 0 channels: " + dir.File("source.wav"));
}

TEST_F(SegmentWriterTest, ASourceCutShortIsCutAtItsEnd) {
  test::WaveRecipe recipe;
  recipe.data = test::CountingData(8000);
  Bytes bytes = test::BuildWave(recipe);
  bytes.resize(44 + 1000);  // the header still says 8000 bytes
  test::WriteFile(dir.File("source.wav"), bytes);
  source = FileHandle::OpenForReading(dir.File("source.wav"));
  ASSERT_TRUE(ParseWaveHeader(source, state.Header, toolkit));
  EXPECT_EQ(toolkit.log.back(), "8000");  // logged as read
  state.DataStart = 44;
  toolkit.log.clear();
  // 20 ms are 3528 bytes, well within the 8000 the header claims, but the file holds 1000, and the
  // end is drawn in to those.
  ASSERT_EQ(Write({0, 20}), 0);
  EXPECT_EQ(toolkit.log, (Lines{dir.File("out.wav"), " start=0  end=1000", " length=1000", " size  =1036",
                                "+check c0=1000 = 1000"}));
  // Apart from the RIFF size at byte 4 and the data size at byte 40, the output equals the
  // shortened source byte for byte.
  EXPECT_EQ(Output(), Bytes(bytes.begin(), bytes.begin() + 4) + Le32(1036) + Bytes(bytes.begin() + 8, bytes.begin() + 40) +
                          Le32(1000) + Bytes(bytes.begin() + 44, bytes.end()));
}

// What a segment that runs to the source's end holds, by the source's frame and data: whole
// frames only (a source cut mid-frame ends on its last whole one), a pad byte after odd data
// that the RIFF size counts, and a frame of 32768 bytes or more that is no negative size.
struct SourceEndCase {
  const char* name;
  std::uint16_t channels;
  std::uint16_t bits;
  std::uint32_t rate;
  std::size_t dataBytes;
  // The data size expected in the header: whole frames, without the pad byte.
  std::size_t segmentBytes;
};

class SegmentToTheSourceEnd : public SegmentWriterTest, public testing::WithParamInterface<SourceEndCase> {};

TEST_P(SegmentToTheSourceEnd, HoldsWholeFramesAndAnEvenChunk) {
  const SourceEndCase& c = GetParam();
  MakeSource(c.channels, c.rate, c.bits, c.dataBytes);
  // The largest 32-bit millisecond value, so the end is clamped to the data in each case.
  ASSERT_EQ(Write({0, 2147483647}), 0);
  const std::string length = std::to_string(c.segmentBytes);
  EXPECT_EQ(toolkit.log[1], " start=0  end=" + length);
  EXPECT_EQ(toolkit.log.back(), "+check c0=" + length + " = " + length);
  const Bytes out = Output();
  // RIFF chunks start at even offsets, so odd data is followed by one zero byte. The data size at
  // byte 40 leaves it out, while the RIFF size at byte 4 includes it.
  const std::size_t pad = c.segmentBytes & 1;
  ASSERT_EQ(out.size(), 44 + c.segmentBytes + pad);
  EXPECT_EQ(Bytes(out.begin() + 4, out.begin() + 8), Le32(static_cast<std::uint32_t>(36 + c.segmentBytes + pad)));
  EXPECT_EQ(Bytes(out.begin() + 40, out.begin() + 44), Le32(static_cast<std::uint32_t>(c.segmentBytes)));
  EXPECT_EQ(Bytes(out.begin() + 44, out.begin() + 44 + static_cast<std::ptrdiff_t>(c.segmentBytes)), DataRange(0, c.segmentBytes));
  if (pad) {
    EXPECT_EQ(out.back(), 0);
  }
}

// The sizes follow from the frames: 1000 = 166 × 6 + 4 leaves 996, 1001 = 333 × 3 + 2 leaves 999,
// and 65636 = 2 × 32768 + 100 leaves 65536. The two odd results, 1001 and 999, are the ones that
// get a pad byte.
INSTANTIATE_TEST_SUITE_P(SegmentWriter, SegmentToTheSourceEnd,
                         testing::Values(SourceEndCase{"threeChannelsCutMidFrame", 3, 16, 44100, 1000, 996},
                                         SourceEndCase{"oddEightBitData", 1, 8, 8000, 1001, 1001},
                                         SourceEndCase{"threeEightBitChannels", 3, 8, 8000, 1001, 999},
                                         SourceEndCase{"frameOf32768Bytes", 16384, 16, 8000, 65636, 65536}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SegmentWriterTest, ASourceThatShrinksDuringTheRunIsPaddedWithZeros) {
  MakeSource(2, 44100, 16, 8000);
  // The file shrinks after its header has been parsed and the handle opened, so the range is still
  // planned on 8000 bytes. Unlike a source that was short from the start, the segment keeps its
  // planned length.
  std::filesystem::resize_file(dir.File("source.wav"), 44 + 1000);
  state.ExtendedMode = true;  // the second write replaces the first
  for (const SplitOptions options : {SplitOptions{.RawData = true}, SplitOptions{.RawData = true, .SwapBytes = true}}) {
    ASSERT_EQ(Write({0, 20}, options), 0);  // 3528 bytes
    Bytes expected = DataRange(0, 1000);
    // The swap covers the bytes really read; 1000 is even, so no pair straddles the first zero.
    if (options.SwapBytes) SwapBytePairs(expected.data(), expected.size());
    // The 2528 bytes that could not be read become zeros.
    expected.resize(3528, 0);
    EXPECT_EQ(Output(), expected);
  }
}

TEST_F(SegmentWriterTest, ExistingFileIsReplacedWhole) {
  MakeSource(2, 44100, 16, 8000);
  // Much longer than the 1808 bytes that replace it, so a leftover tail would show in the size.
  test::WriteFile(dir.File("out.wav"), Bytes(100000, 0xEE));
  state.ExtendedMode = true;  // only the extended mode writes over a file
  ASSERT_EQ(Write({0, 10}), 0);
  EXPECT_EQ(Output().size(), 44u + 1764u);
  EXPECT_EQ(Files(), (std::vector<std::string>{"out.wav", "source.wav"}));
}

TEST_F(SegmentWriterTest, ANameAsLongAsTheFileSystemAllowsIsWritten) {
  MakeSource(2, 44100, 16, 8000);
  // 251 + 4 is 255 bytes, the usual limit for one name on Linux. A temporary file named by adding
  // to the output's name would be too long to create.
  const std::string name = std::string(251, 'n') + ".wav";
  ASSERT_EQ(Write({0, 10}, {}, name), 0);
  EXPECT_EQ(Output(name).size(), 44u + 1764u);
}

TEST_F(SegmentWriterTest, UnopenableOutputShowsTheBoxWithTheRowAndTheReason) {
  MakeSource(2, 44100, 16, 8000);
  // The directory is absent, so opening the output fails. The last argument becomes the label in
  // front of the path in the box.
  EXPECT_EQ(WriteSegment({0, 10}, dir.File("missing/out.wav"), source, {}, state.Split(), toolkit, nullptr, "row 3 \"out\""), -1);
  EXPECT_EQ(toolkit.boxes, (std::vector<Box>{{"出力ファイルがオープンできません。\nrow 3 \"out\": " + dir.File("missing/out.wav") +
                                                  ": No such file or directory",
                                              "エラー", BoxIcon::None}}));
  // The path, range, length and size lines are logged before the output is opened.
  EXPECT_EQ(toolkit.log.size(), 4u);
}

// A source whose samples cannot be read (reading a process's own memory at a low offset fails
// with EIO): the box names the source, not the output, and nothing is left.
TEST_F(SegmentWriterTest, AFailedReadOfTheSourceNamesTheSourceAndLeavesNothing) {
  MakeSource(2, 44100, 16, 8000);
  for (const bool swap : {false, true}) {
    toolkit.boxes.clear();
    // The header and data start still describe source.wav, so the range is accepted and the
    // failure comes with the first read of samples.
    FileHandle failing = FileHandle::OpenForReading("/proc/self/mem");
    ASSERT_TRUE(failing.valid());
    EXPECT_EQ(WriteSegment({0, 10}, dir.File("out.wav"), failing, {.SwapBytes = swap}, state.Split(), toolkit), kSegmentReadFailed);
    EXPECT_EQ(toolkit.boxes, (std::vector<Box>{{"Cannot read wave file\n/proc/self/mem: Input/output error", "ErrorMessage",
                                                BoxIcon::None}}));
    EXPECT_EQ(Files(), (std::vector<std::string>{"source.wav"}));
  }
}

TEST_F(SegmentWriterTest, FailedWriteIsReportedAndLeavesTheEarlierFile) {
  MakeSource(2, 44100, 16, 176400);
  test::WriteFile(dir.File("out.wav"), Bytes(10, 0xEE));
  for (const bool swap : {false, true}) {
    toolkit.boxes.clear();
    {
      // The segment needs 176444 bytes, so writing fails partway. The inner block ends the limit
      // before the results are checked.
      test::FileSizeLimit limit(50000);
      EXPECT_EQ(Write({0, 1000}, {.SwapBytes = swap}), kSegmentWriteFailed);
    }
    EXPECT_EQ(toolkit.boxes, (std::vector<Box>{{"Cannot write output file\n" + dir.File("out.wav") + ": File too large",
                                                "ErrorMessage", BoxIcon::None}}));
    // The ten old bytes survive because the new ones do not go into the existing file while the
    // segment is incomplete; the listing shows that the partial copy is gone as well.
    EXPECT_EQ(Output(), Bytes(10, 0xEE));
    EXPECT_EQ(Files(), (std::vector<std::string>{"out.wav", "source.wav"}));
  }
}

TEST_F(SegmentWriterTest, SourcesBeyondTwoGibibytesSplitCorrectly) {
  // A sparse source of 3 GiB of data with a recognisable stretch past 2.5 GiB.
  constexpr std::uint64_t kDataSize = 3ull << 30;
  constexpr std::uint64_t kMarkAt = 2646000000ull;  // 15,000,000 ms at 44100 Hz, 4-byte frames
  test::WaveRecipe recipe;
  Bytes header = test::BuildWave(recipe);
  // The size field is little-endian, so C0 in the highest byte means 0xC0000000, which is 3 ×
  // 2^30. As a signed 32-bit number it would be negative.
  header[40] = 0;
  header[41] = 0;
  header[42] = 0;
  header[43] = 0xC0;  // data size 3 GiB
  test::WriteFile(dir.File("source.wav"), header);
  {
    FileHandle file(::open(dir.File("source.wav").c_str(), O_WRONLY));
    // Extending the file leaves a hole that reads as zeros and takes next to no disk space. A cut
    // at a wrong offset would therefore bring zeros into the output instead of the mark.
    ASSERT_EQ(::ftruncate(file.fd(), 44 + kDataSize), 0);
    const Bytes mark = test::CountingData(176400);
    ASSERT_EQ(::pwrite(file.fd(), mark.data(), mark.size(), 44 + kMarkAt), 176400);
  }
  source = FileHandle::OpenForReading(dir.File("source.wav"));
  ASSERT_TRUE(ParseWaveHeader(source, state.Header, toolkit));
  state.DataStart = 44;
  toolkit.log.clear();

  // The range is one second, 176400 bytes, the same stretch as the mark. Its start, 2646000000,
  // lies above 2^31 = 2147483648, so an offset held in a signed 32-bit number would not reach it.
  ASSERT_EQ(Write({15000000, 15001000}, {.RawData = true}), 0);
  EXPECT_EQ(toolkit.log[1], " start=2646000000  end=2646176400");
  EXPECT_EQ(Output(), test::CountingData(176400));
}

}  // namespace
}  // namespace k7
