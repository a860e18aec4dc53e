/*
 * Tests how a WAV fmt chunk becomes a PcmLayout and how single samples become 32-bit integers. A
 * table of headers built in memory goes through PcmLayoutOf, which has to return the matching
 * layout or nothing. The other two tests feed raw bytes to FloatSample32 and ReadSample32 and
 * compare exact results.
 */
#include "analysis/PcmLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "core/Bytes.h"

namespace k7 {
namespace {

struct LayoutCase {
  const char* name;
  std::uint16_t tag;
  std::int16_t channels;
  std::uint16_t bits;
  std::int16_t blockAlign;
  std::int32_t fmtSize;
  int expectedBytesPerSample;  // 0: no layout
};

// The values go both into the header's fields and, little-endian, into the raw chunk at offsets 0,
// 2, 12 and 14. The bit count is written even for a chunk size of 14, so there only FmtSize tells
// that it lies past the end.
WaveHeader HeaderOf(const LayoutCase& c) {
  WaveHeader header;
  header.FmtSize = c.fmtSize;
  header.Channels = c.channels;
  header.BlockAlign = c.blockAlign;
  EncodeLe16(c.tag, header.FmtData.data());
  EncodeLe16(static_cast<std::uint16_t>(c.channels), header.FmtData.data() + 2);
  EncodeLe16(static_cast<std::uint16_t>(c.blockAlign), header.FmtData.data() + 12);
  EncodeLe16(c.bits, header.FmtData.data() + 14);
  return header;
}

class PcmLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PcmLayoutTest, AcceptsOnlyConsistentIntegerPcmAndFloat) {
  const LayoutCase& c = GetParam();
  const std::optional<PcmLayout> layout = PcmLayoutOf(HeaderOf(c));
  if (c.expectedBytesPerSample == 0) {
    EXPECT_FALSE(layout.has_value());
    return;
  }
  ASSERT_TRUE(layout.has_value());
  EXPECT_EQ(layout->BytesPerSample, c.expectedBytesPerSample);
  EXPECT_EQ(layout->Channels, c.channels);
  EXPECT_EQ(layout->BlockAlign, c.blockAlign);
  EXPECT_EQ(layout->Float, c.tag == 3);
}

// Full scale is 2^31: 0.5 gives 2^30 and -1.0 lands exactly on INT32_MIN. 3.0 would overflow and
// clips to INT32_MAX; NaN, which has no integer value, gives 0.
TEST(FloatSample32, ScalesFullScaleToTheFullRangeAndClips) {
  const auto bytesOf = [](float value) {
    std::array<std::uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
  };
  EXPECT_EQ(FloatSample32<float>(bytesOf(0.5f).data()), 1 << 30);
  EXPECT_EQ(FloatSample32<float>(bytesOf(-1.0f).data()), INT32_MIN);
  EXPECT_EQ(FloatSample32<float>(bytesOf(3.0f).data()), INT32_MAX);
  EXPECT_EQ(FloatSample32<float>(bytesOf(std::nanf("")).data()), 0);
}

// Most rejected rows break one rule each: padded_frames, for one, claims 6 bytes a frame where two
// 16-bit channels fill 4.
INSTANTIATE_TEST_SUITE_P(
    Headers, PcmLayoutTest,
    ::testing::Values(LayoutCase{"u8_mono", 1, 1, 8, 1, 16, 1}, LayoutCase{"s16_stereo", 1, 2, 16, 4, 16, 2},
                      LayoutCase{"s24_stereo", 1, 2, 24, 6, 18, 3}, LayoutCase{"s32_three", 1, 3, 32, 12, 16, 4},
                      LayoutCase{"extensible_16", 0xFFFE, 2, 16, 4, 18, 2}, LayoutCase{"float", 3, 2, 32, 8, 16, 4},
                      LayoutCase{"double", 3, 1, 64, 8, 18, 8}, LayoutCase{"float_24_bits", 3, 1, 24, 3, 16, 0},
                      LayoutCase{"twelve_bits", 1, 1, 12, 2, 16, 0}, LayoutCase{"padded_frames", 1, 2, 16, 6, 16, 0},
                      LayoutCase{"no_channels", 1, 0, 16, 0, 16, 0}, LayoutCase{"short_fmt", 1, 2, 16, 4, 14, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Narrow samples fill the top bytes and leave the low ones zero, so 8-bit 0xFF is 127 * 2^24 =
// 0x7F000000, short of INT32_MAX. 32-bit samples pass unchanged.
TEST(ReadSample32, ScalesEveryWidthToTheFullRange) {
  const std::uint8_t u8Low[] = {0x00}, u8Mid[] = {0x80}, u8High[] = {0xFF};
  EXPECT_EQ(ReadSample32(u8Low, 1), INT32_MIN);
  EXPECT_EQ(ReadSample32(u8Mid, 1), 0);
  EXPECT_EQ(ReadSample32(u8High, 1), 0x7F000000);
  const std::uint8_t s16[] = {0x00, 0x80}, s24[] = {0xFF, 0xFF, 0x7F}, s32[] = {0xFE, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(ReadSample32(s16, 2), INT32_MIN);
  EXPECT_EQ(ReadSample32(s24, 3), 0x7FFFFF00);
  EXPECT_EQ(ReadSample32(s32, 4), -2);
}

}  // namespace
}  // namespace k7
