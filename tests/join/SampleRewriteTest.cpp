/*
 * Checks how sample data is replaced or transformed, from option text down to single bytes.
 * PrepareRewrite turns texts and a header into a SineWave, logging to a FakeToolkit as it goes, or
 * else refuses with a message box or throws. FillSineBlock then writes whole frames from that wave
 * and moves a frame index on, and Decode and Channel turn the bytes back into numbers to compare.
 * The absolute, square and silence functions work in place on raw buffers, so those tests copy
 * their input first. Expected values come from hand-worked tables, from formulas computed one
 * sample at a time, or from test::ReferenceSample.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/Bytes.h"
#include "core/PlatformError.h"
#include "core/SampleFormat.h"
#include "core/WaveHeader.h"
#include "join/JoinWriter.h"
#include "join/SampleRewrite.h"
#include "support/FakeToolkit.h"
#include "support/ReferenceSine.h"

namespace k7 {
namespace {

using Samples = std::vector<std::int16_t>;
using Lines = std::vector<std::string>;

// Sets three fields and leaves the rest at WaveHeader's defaults. The sample width follows from
// blockAlign ÷ channels: 4 ÷ 2 and 2 ÷ 1 both give the two bytes that the sine needs.
WaveHeader Format(std::uint32_t rate, std::int16_t channels, std::int16_t blockAlign) {
  WaveHeader header;
  header.SampleRate = rate;
  header.Channels = channels;
  header.BlockAlign = blockAlign;
  return header;
}

// Joins little-endian byte pairs: 0xFE, 0xFF becomes 0xFFFE, which is -2 as a signed word. The
// bound `i + 1 < size` drops an odd last byte and, unlike `size - 1`, does not wrap round on an
// empty vector.
Samples Decode(const std::vector<std::uint8_t>& bytes) {
  Samples samples;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    samples.push_back(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8));
  }
  return samples;
}

// `frames` frames generated for the options on the given format, from frame 0.
Samples Generate(const JoinOptions& options, const WaveHeader& header, std::size_t frames) {
  test::FakeToolkit toolkit;
  const std::optional<SineWave> wave = PrepareRewrite(options, header, toolkit);
  EXPECT_TRUE(wave.has_value());
  std::vector<std::uint8_t> bytes(frames * static_cast<std::size_t>(header.BlockAlign));
  std::int64_t index = 0;
  FillSineBlock(bytes.data(), bytes.size(), *wave, index);
  // The index is passed by reference and must have moved by exactly the number of frames written,
  // since a caller filling block after block relies on it to keep the phase continuous.
  EXPECT_EQ(index, static_cast<std::int64_t>(frames));
  return Decode(bytes);
}

// The step of 2 makes this right for stereo data only; channel is 0 for the first and 1 for the
// second. Mono samples must be compared without it.
Samples Channel(const Samples& interleaved, std::size_t channel) {
  Samples out;
  for (std::size_t i = channel; i < interleaved.size(); i += 2) out.push_back(interleaved[i]);
  return out;
}

// The numbers are given as text because PrepareRewrite does the parsing, so a test can pass
// spellings such as "+90" or "loud".
JoinOptions Sine(const char* freq = "1000", const char* level = "0.0", const char* start = "0", const char* diff = "0") {
  JoinOptions options;
  options.SineWave = true;
  options.FrequencyText = freq;
  options.LevelText = level;
  options.StartPhaseText = start;
  options.PhaseDifferenceText = diff;
  return options;
}

// 44100 ÷ 1000 is a period of 44.1 frames. Frame 1 is sin(2π ÷ 44.1) × 32767 = 4652.7, rounded to
// 4653; a period rounded to 44 would give 4663 instead.
TEST(FillSineBlock, DefaultsAt44100StereoKeepTheUnroundedPeriod) {
  const Samples s = Generate(Sine(), Format(44100, 2, 4), 12);
  const Samples expected{0, 4653, 9211, 13583, 17679, 21418, 24722, 27525, 29771, 31413, 32418, 32767};
  EXPECT_EQ(Channel(s, 0), expected);
  EXPECT_EQ(Channel(s, 1), expected);
}

// The length of `first` also decides how many frames are generated, and `channel` counts only when
// the format has two channels.
struct SineCase {
  const char* name;
  JoinOptions options;
  WaveHeader format;
  std::size_t channel;
  Samples first;
};

class SineValues : public testing::TestWithParam<SineCase> {};

TEST_P(SineValues, FirstFrames) {
  const SineCase& c = GetParam();
  const Samples all = Generate(c.options, c.format, c.first.size());
  const Samples got = c.format.Channels == 2 ? Channel(all, c.channel) : all;
  EXPECT_EQ(got, c.first);
}

// A level in dB scales by 10^(level ÷ 20): -6 gives about 0.501, so 4652.7 becomes 2332. At 2000
// Hz and a rate of 8000 a period is four frames, hence 0, peak, 0, negative peak. With +6 dB the
// peak would be about 65379 and is held at 32767, and the negative one at -32767, not -32768.
INSTANTIATE_TEST_SUITE_P(
    SampleRewrite, SineValues,
    testing::Values(
        SineCase{"phaseDifference90Channel2", Sine("1000", "0.0", "0", "90"), Format(44100, 2, 4), 1,
                 {32767, 32435, 31446, 29819}},
        SineCase{"phaseDifference90Channel1", Sine("1000", "0.0", "0", "90"), Format(44100, 2, 4), 0,
                 {0, 4653, 9211, 13583}},
        SineCase{"minus6dB", Sine("1000", "-6"), Format(44100, 1, 2), 0, {0, 2332, 4617, 6808}},
        SineCase{"startPhase90", Sine("1000", "0.0", "90"), Format(44100, 1, 2), 0, {32767, 32435, 31446, 29819}},
        SineCase{"quarterRate", Sine("2000"), Format(8000, 1, 2), 0, {0, 32767, 0, -32767, 0, 32767, 0, -32767}},
        SineCase{"minus60dB", Sine("1000", "-60"), Format(48000, 1, 2), 0, {0, 4, 8}},
        SineCase{"plus6dBSaturates", Sine("2000", "6"), Format(8000, 1, 2), 0, {0, 32767, 0, -32767}}),
    [](const auto& info) { return std::string(info.param.name); });

// The log shows the parsed number, not the text typed: the leading space, the plus sign and the
// trailing zero go, and the exponent is printed with a capital E. The line about silence comes
// after the four numbers.
TEST(PrepareRewrite, LogsTheFourNumbersAsPrinted) {
  test::FakeToolkit toolkit;
  JoinOptions options = Sine(" 440.50", "-6.5", "1e-5", "+90");
  options.AllZero = true;
  ASSERT_TRUE(PrepareRewrite(options, Format(44100, 2, 4), toolkit));
  EXPECT_EQ(toolkit.log, (Lines{"making sin freq is 440.5", "making sin freq level is -6.5",
                                "making sin start deg is 1E-5", "making sin L/R deg is 90", "data is all zero..."}));
}

// With only AbsoluteValue set, the 8-bit format is not refused and the text "abc" is not parsed,
// so there is neither a box nor an exception.
TEST(PrepareRewrite, NothingToPrepareWithoutSineOrSilence) {
  test::FakeToolkit toolkit;
  JoinOptions options;
  options.AbsoluteValue = true;
  options.FrequencyText = "abc";
  EXPECT_TRUE(PrepareRewrite(options, Format(44100, 1, 1), toolkit));
  EXPECT_TRUE(toolkit.log.empty());
}

// Each number is parsed just before its own line is logged. The frequency line is therefore
// already there when the level throws, and nothing follows it.
TEST(PrepareRewrite, ABadNumberStopsAfterTheLinesBeforeIt) {
  test::FakeToolkit toolkit;
  JoinOptions options = Sine("1000", "loud");
  try {
    PrepareRewrite(options, Format(44100, 2, 4), toolkit);
    FAIL();
  } catch (const PlatformError& error) {
    EXPECT_EQ(std::string(error.what()), "'loud' は浮動小数点数ではありません");
  }
  EXPECT_EQ(toolkit.log, Lines{"making sin freq is 1000"});
}

struct RefusedCase {
  const char* name;
  JoinOptions options;
  WaveHeader format;
  const char* box;
};

class PrepareRewriteRefuses : public testing::TestWithParam<RefusedCase> {};

// A refusal is an empty result plus exactly one box. The count is asserted first because the lines
// after it read boxes[0].
TEST_P(PrepareRewriteRefuses, WithABoxBeforeAnythingIsWritten) {
  test::FakeToolkit toolkit;
  EXPECT_FALSE(PrepareRewrite(GetParam().options, GetParam().format, toolkit));
  ASSERT_EQ(toolkit.boxes.size(), 1u);
  EXPECT_EQ(toolkit.boxes[0].text, GetParam().box);
  EXPECT_EQ(toolkit.boxes[0].title, "ErrorMessage");
}

const char* const kNot16 = "Data size isn't 16bit";
const char* const kRange = "Cannot make the sine wave: the frequency must not be 0 and every number must be finite";

// The first three formats do not come to two bytes a sample: 2 ÷ 2 is 1, 3 ÷ 1 is 3, and zero
// channels allow no division. "1e999" is beyond a double and parses as infinity. A frequency of
// 1e300 at rate 1 gives a period of 1e-300: early frames still divide to a finite number, but past
// about 1.8e8 frames the quotient overflows, so it is refused at the start.
INSTANTIATE_TEST_SUITE_P(
    SampleRewrite, PrepareRewriteRefuses,
    testing::Values(RefusedCase{"eightBit", Sine(), Format(44100, 2, 2), kNot16},
                    RefusedCase{"twentyFourBit", Sine(), Format(44100, 1, 3), kNot16},
                    RefusedCase{"noChannels", Sine(), Format(44100, 0, 4), kNot16},
                    RefusedCase{"frequencyZero", Sine("0"), Format(44100, 2, 4), kRange},
                    RefusedCase{"frequencyInfinite", Sine("1e999"), Format(44100, 2, 4), kRange},
                    RefusedCase{"levelInfinite", Sine("1000", "1e999"), Format(44100, 2, 4), kRange},
                    RefusedCase{"phaseInfinite", Sine("1000", "0", "-1e999"), Format(44100, 2, 4), kRange},
                    RefusedCase{"rateZero", Sine(), Format(0, 2, 4), kRange},
                    // A period of 1e-308 samples: frame 1 alone is an infinite number of periods.
                    RefusedCase{"periodTooShortForAnyFrame", Sine("1e308"), Format(1, 1, 2), kRange},
                    RefusedCase{"periodTooShortForLaterFrames", Sine("1e300"), Format(1, 1, 2), kRange}),
    [](const auto& info) { return std::string(info.param.name); });

// The unsigned rate is read as a signed 32-bit number, so 0x80000000 becomes -2147483648 and
// 0xFFFFFFFF becomes -1. The negative period is finite and not zero, so it is accepted.
TEST(PrepareRewrite, ARateOf2To31OrMoreCountsAsNegative) {
  test::FakeToolkit toolkit;
  const std::optional<SineWave> wave = PrepareRewrite(Sine("1000"), Format(0x80000000u, 1, 2), toolkit);
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->Period, -2147483648.0 / 1000);
  EXPECT_EQ(PrepareRewrite(Sine("1000"), Format(0xFFFFFFFFu, 1, 2), toolkit)->Period, -1.0 / 1000);
}

// A mono file counts as channel 1: Channel1Zero silences it whole, while Channel2Zero leaves its
// sine untouched.
TEST(FillSineBlock, ChannelSilencing) {
  JoinOptions options = Sine();
  options.Channel1Zero = true;
  const Samples stereo = Generate(options, Format(44100, 2, 4), 4);
  EXPECT_EQ(Channel(stereo, 0), (Samples{0, 0, 0, 0}));
  EXPECT_EQ(Channel(stereo, 1), (Samples{0, 4653, 9211, 13583}));
  EXPECT_EQ(Generate(options, Format(44100, 1, 2), 4), (Samples{0, 0, 0, 0}));
  options = Sine();
  options.Channel2Zero = true;
  EXPECT_EQ(Generate(options, Format(44100, 1, 2), 2), (Samples{0, 4653}));
}

// Three stereo frames are six samples. The parentheses in Samples(6, 0) matter, as braces would
// make a list of the two values 6 and 0.
TEST(FillSineBlock, SilenceWinsOverTheSine) {
  JoinOptions options = Sine();
  options.AllZero = true;
  EXPECT_EQ(Generate(options, Format(44100, 2, 4), 3), Samples(6, 0));
}

// Ten bytes hold two frames of four bytes. The last two bytes must keep their 0xAB filling, and
// the index counts the two whole frames only.
TEST(FillSineBlock, LeavesBytesBeyondTheLastWholeFrame) {
  test::FakeToolkit toolkit;
  const SineWave wave = *PrepareRewrite(Sine("2000"), Format(8000, 2, 4), toolkit);
  std::vector<std::uint8_t> bytes(10, 0xAB);
  std::int64_t index = 0;
  FillSineBlock(bytes.data(), bytes.size(), wave, index);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(bytes[8], 0xAB);
  EXPECT_EQ(bytes[9], 0xAB);
}

struct WordCase {
  std::int16_t in;
  std::int16_t absolute;
  std::int16_t square;
};

class Transforms : public testing::TestWithParam<WordCase> {};

TEST_P(Transforms, AbsoluteAndSquare) {
  const auto word = static_cast<std::uint16_t>(GetParam().in);
  std::uint8_t a[2] = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)};
  // The copy has to be taken before AbsoluteBlock, which overwrites `a` in place; otherwise the
  // square would be computed from the absolute value.
  std::uint8_t b[2] = {a[0], a[1]};
  AbsoluteBlock(a, 1);
  SquareBlock(b, 1);
  EXPECT_EQ(Decode({a[0], a[1]})[0], GetParam().absolute);
  EXPECT_EQ(Decode({b[0], b[1]})[0], GetParam().square);
}

// The square is v × v ÷ 32768 with the fraction cut off: 181 gives 32761 ÷ 32768 = 0 and 182 gives
// 33124 ÷ 32768 = 1. For -32768 both results would be 32768, one more than a word holds, so they
// stop at 32767.
INSTANTIATE_TEST_SUITE_P(SampleRewrite, Transforms,
                         testing::Values(WordCase{16384, 16384, 8192}, WordCase{-16384, 16384, 8192},
                                         WordCase{32767, 32767, 32766}, WordCase{-32768, 32767, 32767},
                                         WordCase{181, 181, 0}, WordCase{182, 182, 1}, WordCase{-182, 182, 1},
                                         WordCase{0, 0, 0}, WordCase{-1, 1, 0}));

// Frames first, first + 1, ... of both channels from the fast generator.
void ExpectReference(const SineWave& wave, std::int64_t first, std::size_t frames) {
  // Four bytes a frame, two channels of two bytes, so the wave passed in must have TwoChannels
  // set, as StereoWave does.
  std::vector<std::uint8_t> fast(frames * 4);
  FillSineFrames(fast.data(), frames, wave, first);
  const Samples got = Decode(fast);
  for (std::size_t i = 0; i < frames; ++i) {
    const std::int64_t frame = first + static_cast<std::int64_t>(i);
    const std::int16_t want1 = test::ReferenceSample(wave, frame, false);
    const std::int16_t want2 = test::ReferenceSample(wave, frame, true);
    // A failed ASSERT leaves only this helper, not the test that called it, so a caller that loops
    // has to look for the failure itself.
    ASSERT_EQ(got[2 * i], want1) << "period " << wave.Period << ", A " << wave.Amplitude << ", frame " << frame;
    ASSERT_EQ(got[2 * i + 1], want2) << "period " << wave.Period << ", A " << wave.Amplitude << ", frame " << frame;
  }
}

// Fills the wave directly, without PrepareRewrite's parsing and refusals. The amplitude is a plain
// factor here, not a level in dB.
SineWave StereoWave(double period, double amplitude, double startPhase = 0, double phaseDifference = 0) {
  SineWave wave;
  wave.Amplitude = amplitude;
  wave.StartPhase = startPhase;
  wave.PhaseDifference = phaseDifference;
  wave.Period = period;
  wave.TwoChannels = true;
  return wave;
}

TEST(FillSineFrames, HalvesRoundAwayFromZero) {
  // At a quarter of the rate the sine is exactly 0, 1, 0, -1; this level makes ±1 exactly ±2.5.
  const SineWave wave = StereoWave(4, 2.5 / 32767);
  // Guards the test's own premise: if the product were a hair off 2.5, the samples would no longer
  // be exact halves. Rounding halves to even would give 2 and -2 where 3 and -3 are expected.
  ASSERT_EQ(1.0 * 32767.0 * wave.Amplitude, 2.5);
  std::vector<std::uint8_t> bytes(4 * 4);
  FillSineFrames(bytes.data(), 4, wave, 0);
  EXPECT_EQ(Decode(bytes), (Samples{0, 0, 3, 3, 0, 0, -3, -3}));
}

// The generator's fast path against the reference, sample for sample.
TEST(FillSineFrames, EqualsTheFormulaEverywhere) {
  const double frequencies[] = {1000, 440, 0.5, 1, 997.3, 2000, 11025, 22050, 30000, 44100, 1e-3, -250, 123456.789};
  const double levels[] = {0, -6, -60, -0.0001, 3};
  const double phases[] = {0, 90, -45, 1e-9, 359.99, 720.5, 100000};
  const double rates[] = {8000, 44100, 48000, 96000};
  std::size_t compared = 0;
  for (const double rate : rates) {
    for (const double frequency : frequencies) {
      for (const double level : levels) {
        for (const double phase : phases) {
          const SineWave wave =
              StereoWave(rate / frequency, std::pow(10.0, level * 0.05), phase * 0.0174, -phase * 0.0313);
          // 4099 is 4096 + 3, so a loop working in blocks of 4, 8 or 16 frames is left with a
          // remainder that gets compared too.
          constexpr std::size_t kFrames = 4099;
          // Spreads the starting frames: 1000 Hz starts at 977000 and 123456.789 Hz at 20617282
          // after the remainder. The frequency of -250 starts at -244250, so negative frame
          // numbers are covered as well.
          const std::int64_t first = static_cast<std::int64_t>(frequency * 977) % 100000000;
          ExpectReference(wave, first, kFrames);
          if (testing::Test::HasFatalFailure()) return;
          compared += kFrames;
        }
      }
    }
  }
  // Shows that the sweep really ran: 4 rates × 13 frequencies × 5 levels × 7 phases × 4099 frames
  // make 7460180 compared frames.
  EXPECT_GT(compared, 5'000'000u);
}

}  // namespace
}  // namespace k7

namespace k7 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the bytes of each value as they lie in memory, so the result has the byte order of the
// machine running the test.
template <typename Float>
Bytes FloatBytes(std::initializer_list<Float> values) {
  Bytes bytes;
  for (Float value : values) {
    std::uint8_t raw[sizeof(Float)];
    std::memcpy(raw, &value, sizeof raw);
    bytes.insert(bytes.end(), raw, raw + sizeof raw);
  }
  return bytes;
}

struct WidthCase {
  const char* name;
  SampleCoding coding;
  Bytes in;
  Bytes absolute;
  Bytes square;
};

class SamplesOfEveryWidth : public testing::TestWithParam<WidthCase> {};

// The size passed here is in bytes, whereas AbsoluteBlock and SquareBlock take a count of words.
// Each transform starts from its own copy of the input.
TEST_P(SamplesOfEveryWidth, TransformInTheirOwnCoding) {
  Bytes absolute = GetParam().in;
  AbsoluteSamples(absolute.data(), absolute.size(), GetParam().coding);
  EXPECT_EQ(absolute, GetParam().absolute);
  Bytes square = GetParam().in;
  SquareSamples(square.data(), square.size(), GetParam().coding);
  EXPECT_EQ(square, GetParam().square);
}

// A long run of samples of every integer width (every 16-bit and 8-bit value, a spread of wider
// ones with both ends), so that the loops' vector bodies do the work, against the formulas
// computed one sample at a time: |v| with the largest negative value giving the largest positive
// one, v × v ÷ full scale held below it.
class LongRunOfEveryWidth : public testing::TestWithParam<int> {};

TEST_P(LongRunOfEveryWidth, TransformsAsTheFormulaDoes) {
  const int width = GetParam();
  // Full scale is 2 to the power of (bits - 1): 128 for one byte, 8388608 for three. Values run
  // from -full to full - 1.
  const std::int64_t full = std::int64_t{1} << (8 * width - 1);
  std::vector<std::int64_t> values;
  if (width <= 2) {
    for (std::int64_t v = -full; v < full; ++v) values.push_back(v);
  } else {
    for (std::int64_t v : {-full, -full + 1, std::int64_t{-1}, std::int64_t{0}, std::int64_t{1}, full - 1}) values.push_back(v);
    std::uint64_t lcg = 12345;
    while (values.size() < 4099) {
      // Unsigned multiplication wraps, which gives the same values on every run. The shift keeps
      // the top 8 × width bits, and subtracting `full` centres them: three bytes give 0 to
      // 16777215, moved to -8388608 to 8388607.
      lcg = lcg * 6364136223846793005u + 1442695040888963407u;
      values.push_back(static_cast<std::int64_t>(lcg >> (64 - 8 * width)) - full);
    }
  }
  const auto encode = [&](std::int64_t v, std::uint8_t* at) {
    // One-byte samples are stored unsigned around 128, so -128 is written as 0 and 0 as 128. Wider
    // ones are stored as two's complement, low byte first.
    const std::uint64_t bits = static_cast<std::uint64_t>(width == 1 ? v + 128 : v);
    for (int i = 0; i < width; ++i) at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  };
  Bytes in(values.size() * static_cast<std::size_t>(width));
  Bytes absolute(in.size());
  Bytes square(in.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::int64_t v = values[i];
    encode(v, in.data() + i * width);
    encode(v == -full ? full - 1 : std::abs(v), absolute.data() + i * width);
    // Even at four bytes the largest product is 2 to the 62nd, which fits in 64 bits. Only v =
    // -full reaches `full` after the division and needs the limit.
    encode(std::min(v * v / full, full - 1), square.data() + i * width);
  }
  const SampleCoding coding{SampleKind::Integer, width};
  Bytes gotAbsolute = in;
  AbsoluteSamples(gotAbsolute.data(), gotAbsolute.size(), coding);
  EXPECT_EQ(gotAbsolute, absolute);
  Bytes gotSquare = in;
  SquareSamples(gotSquare.data(), gotSquare.size(), coding);
  EXPECT_EQ(gotSquare, square);
}

INSTANTIATE_TEST_SUITE_P(SampleRewrite, LongRunOfEveryWidth, testing::Values(1, 2, 3, 4));

constexpr SampleKind kInt = SampleKind::Integer;

// Worked example for u8: 0x40 is -64, its square 4096 ÷ 128 = 32 is stored as 160, or 0xA0. Floats
// are not limited to full scale, so 2.0 squared gives 4.0.
INSTANTIATE_TEST_SUITE_P(
    SampleRewrite, SamplesOfEveryWidth,
    testing::Values(
        // Unsigned, centred on 128: -128, 0, 127, -64.
        WidthCase{"u8", {kInt, 1}, {0x00, 0x80, 0xFF, 0x40}, {0xFF, 0x80, 0xFF, 0xC0}, {0xFF, 0x80, 0xFE, 0xA0}},
        // -2^23, 2^23 - 1, -2, 4096.
        WidthCase{"s24",
                  {kInt, 3},
                  {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0xFE, 0xFF, 0xFF, 0x00, 0x10, 0x00},
                  {0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0x7F, 0x02, 0x00, 0x00, 0x00, 0x10, 0x00},
                  {0xFF, 0xFF, 0x7F, 0xFE, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00}},
        // -2^31, -2, 65536.
        WidthCase{"s32",
                  {kInt, 4},
                  {0x00, 0x00, 0x00, 0x80, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00},
                  {0xFF, 0xFF, 0xFF, 0x7F, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00},
                  {0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}},
        WidthCase{"s16", {kInt, 2}, {0x00, 0x80, 0xFE, 0xFF}, {0xFF, 0x7F, 0x02, 0x00}, {0xFF, 0x7F, 0x00, 0x00}},
        WidthCase{"f32", {SampleKind::Float, 4}, FloatBytes<float>({-0.5f, 2.0f}), FloatBytes<float>({0.5f, 2.0f}),
                  FloatBytes<float>({0.25f, 4.0f})},
        WidthCase{"f64", {SampleKind::Float, 8}, FloatBytes<double>({-0.5, -1.0}), FloatBytes<double>({0.5, 1.0}),
                  FloatBytes<double>({0.25, 1.0})},
        // Another coding is taken as 16-bit words.
        WidthCase{"other24", {SampleKind::Other, 3}, {0xFE, 0xFF, 0x00, 0x80}, {0x02, 0x00, 0xFF, 0x7F},
                  {0x00, 0x00, 0xFF, 0x7F}}),
    [](const auto& info) { return std::string(info.param.name); });

// Unsigned 8-bit samples rest at 128, so their silence is 0x80 in each byte; signed integers and
// floats rest at zero bytes.
TEST(FillSilence, IsTheMiddleOfEachCoding) {
  Bytes bytes(6, 0x11);
  FillSilence(bytes.data(), bytes.size(), {SampleKind::Integer, 1});
  EXPECT_EQ(bytes, Bytes(6, 0x80));
  FillSilence(bytes.data(), bytes.size(), {SampleKind::Integer, 3});
  EXPECT_EQ(bytes, Bytes(6, 0));
  FillSilence(bytes.data(), bytes.size(), {SampleKind::Float, 4});
  EXPECT_EQ(bytes, Bytes(6, 0));
}

// A block of 6 bytes over 2 channels is 24-bit. Silence needs no 16-bit words and is accepted, but
// the sine is refused on the same header. Sharing one toolkit shows that the single box came from
// the sine.
TEST(PrepareRewrite, SilenceAloneTakesEveryIntegerAndFloatWidth) {
  WaveHeader header = Format(48000, 2, 6);
  EncodeLe16(kFormatPcm, header.FmtData.data());
  header.FmtSize = 16;
  JoinOptions silence;
  silence.AllZero = true;
  test::FakeToolkit toolkit;
  EXPECT_TRUE(PrepareRewrite(silence, header, toolkit));
  JoinOptions sine;
  sine.SineWave = true;
  EXPECT_FALSE(PrepareRewrite(sine, header, toolkit));
  EXPECT_EQ(toolkit.boxes.size(), 1u);
}

}  // namespace
}  // namespace k7
