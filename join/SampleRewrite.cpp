#include "join/SampleRewrite.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/Bytes.h"
#include "core/FileHandle.h"
#include "core/FormatTags.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Toolkit.h"
#include "core/WaveHeader.h"
#include "join/JoinWriter.h"

namespace k7 {
namespace {

constexpr double kMaxFrameIndex = 4294967296.0;  // 4 GiB of data in frames of at least one byte

// Logs "<label><number>" once the text has parsed; a text that does not parse raises first.
double ParseAndLog(const std::string& text, const char* label, Toolkit& toolkit) {
  const double value = StrToFloat(text);
  Log(toolkit, label + FormatFloat(value));
  return value;
}

double Radians(double degrees) { return (kTwoPi * degrees) * (1.0 / 360.0); }

constexpr std::size_t kRewriteBlockSize = 262144;  // 0x40000

// Integer samples of 1, 3 or 4 bytes, which the width-aware transforms take; 16-bit ones keep
// their own loops.
bool IntegerWidth(const SampleCoding& coding) {
  return coding.Kind == SampleKind::Integer &&
         (coding.BytesPerSample == 1 || coding.BytesPerSample == 3 || coding.BytesPerSample == 4);
}

// A sample as a signed number: 8-bit samples are unsigned, centred on 128; wider ones signed
// little-endian.
std::int64_t ReadInteger(const std::uint8_t* bytes, std::size_t width) {
  if (width == 1) return std::int64_t{bytes[0]} - 128;
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < width; ++i) bits |= std::uint64_t{bytes[i]} << (8 * i);
  const unsigned shift = static_cast<unsigned>(64 - 8 * width);
  return static_cast<std::int64_t>(bits << shift) >> shift;
}

void WriteInteger(std::int64_t value, std::uint8_t* bytes, std::size_t width) {
  if (width == 1) {
    bytes[0] = static_cast<std::uint8_t>(value + 128);
    return;
  }
  for (std::size_t i = 0; i < width; ++i) bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
}

// Applies `transform` to every whole sample of `Sample` (a signed little-endian integer) in
// `size` bytes, in a loop the compiler turns into vector instructions; on a big-endian machine
// each sample is decoded as a little-endian one instead.
template <typename Sample, typename Transform>
[[gnu::always_inline]] inline void ForEachSample(std::uint8_t* buffer, std::size_t size, Transform transform) {
  using Wide = std::conditional_t<(sizeof(Sample) < 4), std::int32_t, std::int64_t>;
  const std::size_t count = size / sizeof(Sample);
  if constexpr (std::endian::native == std::endian::little) {
    for (std::size_t i = 0; i < count; ++i) {
      Sample v;
      std::memcpy(&v, buffer + i * sizeof(Sample), sizeof(Sample));
      const auto result = static_cast<Sample>(transform(static_cast<Wide>(v)));
      std::memcpy(buffer + i * sizeof(Sample), &result, sizeof(Sample));
    }
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      std::uint8_t* at = buffer + i * sizeof(Sample);
      WriteInteger(transform(static_cast<Wide>(ReadInteger(at, sizeof(Sample)))), at, sizeof(Sample));
    }
  }
}

// |v|, the largest negative value giving the largest positive one, `largest`.
template <typename Wide>
[[gnu::always_inline]] inline Wide AbsoluteOf(Wide v, Wide largest) {
  return std::min(v < 0 ? -v : v, largest);
}

}  // namespace

std::optional<SineWave> PrepareRewrite(const JoinOptions& options, const WaveHeader& header, Toolkit& toolkit) {
  const std::uint16_t tag = SampleTagOf(header);
  if ((options.AbsoluteValue || options.SquareValue) && (tag == kFormatMuLaw || tag == kFormatALaw)) {
    ShowError(toolkit, FillPattern(msg::kCannotRewriteCoding, std::string(EncodingName(header))), msg::kErrorTitle);
    return std::nullopt;
  }
  if (!options.SineWave && !options.AllZero) return SineWave{};
  // A channel count of 0 cannot be 16-bit data either; it must not divide.
  const bool sixteenBit = header.Channels != 0 && header.BlockAlign / header.Channels == 2;
  const SampleCoding coding = SampleCodingOf(header);
  const bool silenceOfAnyWidth = !options.SineWave && coding.Kind != SampleKind::Other && coding.BytesPerSample > 0;
  if (!sixteenBit && !silenceOfAnyWidth) {
    ShowError(toolkit, msg::kNot16Bit, msg::kErrorTitle);
    return std::nullopt;
  }
  SineParams params;
  params.FrequencyHz = ParseAndLog(options.FrequencyText, "making sin freq is ", toolkit);
  params.LevelDb = ParseAndLog(options.LevelText, "making sin freq level is ", toolkit);
  params.StartPhaseDeg = ParseAndLog(options.StartPhaseText, "making sin start deg is ", toolkit);
  params.PhaseDifferenceDeg = ParseAndLog(options.PhaseDifferenceText, "making sin L/R deg is ", toolkit);
  if (options.AllZero) Log(toolkit, "data is all zero...");

  SineWave wave;
  wave.Amplitude = std::pow(10.0, params.LevelDb * 0.05);
  wave.PhaseDifference = Radians(params.PhaseDifferenceDeg);
  wave.StartPhase = Radians(params.StartPhaseDeg);
  // The rate's four bytes are a signed number here: 2^31 and more count as negative.
  wave.Period = static_cast<double>(static_cast<std::int32_t>(header.SampleRate)) / params.FrequencyHz;
  wave.TwoChannels = header.Channels == 2;
  wave.AllZero = options.AllZero;
  wave.Channel1Zero = options.Channel1Zero;
  wave.Channel2Zero = options.Channel2Zero;
  // A zero, infinite or undefined period or value would stop the write with a floating-point
  // fault halfway; refuse such numbers before anything is written. A period so short that the
  // last frame a wave file can hold is an infinite number of periods away has no sample either.
  const bool usable = std::isfinite(wave.Period) && wave.Period != 0.0 &&
                      std::isfinite(kMaxFrameIndex / wave.Period * kTwoPi) && std::isfinite(wave.Amplitude) &&
                      std::isfinite(wave.StartPhase) && std::isfinite(wave.PhaseDifference);
  if (!usable) {
    ShowError(toolkit, msg::kSineOutOfRange, msg::kErrorTitle);
    return std::nullopt;
  }
  return wave;
}

void FillSineBlock(std::uint8_t* buffer, std::size_t size, const SineWave& wave, std::int64_t& frameIndex) {
  const std::size_t frameBytes = wave.TwoChannels ? 4 : 2;
  const std::size_t frames = size / frameBytes;
  FillSineFrames(buffer, frames, wave, frameIndex);
  frameIndex += static_cast<std::int64_t>(frames);
}

void AbsoluteBlock(std::uint8_t* buffer, std::size_t words) {
  ForEachSample<std::int16_t>(buffer, words * 2, [](std::int32_t v) { return AbsoluteOf(v, std::int32_t{INT16_MAX}); });
}

void SquareBlock(std::uint8_t* buffer, std::size_t words) {
  // v × v is never negative, so the division by 32768 is a shift.
  ForEachSample<std::int16_t>(buffer, words * 2,
                              [](std::int32_t v) { return std::min((v * v) >> 15, std::int32_t{INT16_MAX}); });
}

void AbsoluteSamples(std::uint8_t* buffer, std::size_t size, const SampleCoding& coding) {
  const std::size_t width = static_cast<std::size_t>(coding.BytesPerSample);
  if (coding.Kind == SampleKind::Float && (width == 4 || width == 8)) {
    for (std::size_t at = width - 1; at < size; at += width) buffer[at] &= 0x7F;  // the sign bit
    return;
  }
  if (!IntegerWidth(coding)) {
    AbsoluteBlock(buffer, size / 2);
    return;
  }
  if (width == 4) {
    ForEachSample<std::int32_t>(buffer, size, [](std::int64_t v) { return AbsoluteOf(v, std::int64_t{INT32_MAX}); });
    return;
  }
  if (width == 1) {
    // Unsigned bytes centred on 128: |b - 128| + 128, held at 255.
    for (std::size_t at = 0; at < size; ++at) {
      const std::int32_t v = buffer[at] - 128;
      buffer[at] = static_cast<std::uint8_t>(AbsoluteOf(v, std::int32_t{127}) + 128);
    }
    return;
  }
  const std::int64_t full = std::int64_t{1} << (8 * width - 1);
  for (std::size_t at = 0; at + width <= size; at += width) {
    WriteInteger(AbsoluteOf(ReadInteger(buffer + at, width), full - 1), buffer + at, width);
  }
}

void SquareSamples(std::uint8_t* buffer, std::size_t size, const SampleCoding& coding) {
  const std::size_t width = static_cast<std::size_t>(coding.BytesPerSample);
  if (coding.Kind == SampleKind::Float && width == 4) {
    for (std::size_t at = 0; at + 4 <= size; at += 4) {
      float v;
      std::memcpy(&v, buffer + at, 4);
      v *= v;
      std::memcpy(buffer + at, &v, 4);
    }
    return;
  }
  if (coding.Kind == SampleKind::Float && width == 8) {
    for (std::size_t at = 0; at + 8 <= size; at += 8) {
      double v;
      std::memcpy(&v, buffer + at, 8);
      v *= v;
      std::memcpy(buffer + at, &v, 8);
    }
    return;
  }
  if (!IntegerWidth(coding)) {
    SquareBlock(buffer, size / 2);
    return;
  }
  // v × v is never negative, so each division by full scale is a shift.
  if (width == 4) {
    ForEachSample<std::int32_t>(buffer, size, [](std::int64_t v) { return std::min((v * v) >> 31, std::int64_t{INT32_MAX}); });
    return;
  }
  if (width == 1) {
    for (std::size_t at = 0; at < size; ++at) {
      const std::int32_t v = buffer[at] - 128;
      buffer[at] = static_cast<std::uint8_t>(std::min((v * v) >> 7, std::int32_t{127}) + 128);
    }
    return;
  }
  const unsigned shift = static_cast<unsigned>(8 * width - 1);
  const std::int64_t largest = (std::int64_t{1} << shift) - 1;
  for (std::size_t at = 0; at + width <= size; at += width) {
    const std::int64_t v = ReadInteger(buffer + at, width);
    WriteInteger(std::min((v * v) >> shift, largest), buffer + at, width);
  }
}

void FillSilence(std::uint8_t* buffer, std::size_t size, const SampleCoding& coding) {
  const bool unsignedBytes = coding.Kind == SampleKind::Integer && coding.BytesPerSample == 1;
  std::memset(buffer, unsignedBytes ? 0x80 : 0, size);
}

std::size_t RewriteBlockSize(const SampleCoding& coding) {
  if (!IntegerWidth(coding)) return kRewriteBlockSize;  // a multiple of 2, 4 and 8 bytes
  return kRewriteBlockSize - kRewriteBlockSize % static_cast<std::size_t>(coding.BytesPerSample);
}

bool GeneratesData(const JoinOptions& options) { return options.SineWave || options.AllZero; }

// What PrepareRewrite took for 16-bit data is generated as such; silence alone of any other
// width is written in that width.
bool GeneratesSixteenBitFrames(const JoinOptions& options, const SampleCoding& coding) {
  return options.SineWave || coding.BytesPerSample == 2 || coding.BytesPerSample == 0;
}

GeneratedFrames GeneratedFramesOf(const JoinOptions& options, const SineWave& wave, const SampleCoding& coding) {
  if (GeneratesSixteenBitFrames(options, coding)) return {wave.TwoChannels ? 4u : 2u, 1};
  return {static_cast<std::size_t>(coding.BytesPerSample), 0};
}

void GenerateBlock(std::uint8_t* buffer, std::size_t size, const JoinOptions& options, const SineWave& wave,
                   const SampleCoding& coding, std::int64_t& frameIndex) {
  if (GeneratesSixteenBitFrames(options, coding)) {
    FillSineBlock(buffer, size, wave, frameIndex);
  } else {
    FillSilence(buffer, size, coding);
  }
}

void RewriteBlock(std::uint8_t* buffer, std::size_t size, FileHandle& source, const JoinOptions& options,
                  const SineWave& wave, const SampleCoding& coding, std::int64_t& frameIndex,
                  bool fullBlockOfFirstFile, bool& logPending, Toolkit& toolkit) {
  if (GeneratesData(options)) {
    GenerateBlock(buffer, size, options, wave, coding, frameIndex);
    return;
  }
  const char* line = options.AbsoluteValue ? "abs" : options.SquareValue ? "power of 2, max is 32768 as 1.0" : nullptr;
  if (line != nullptr && fullBlockOfFirstFile && logPending) {
    Log(toolkit, line);
    logPending = false;
  }
  ReadOrZero(source, buffer, size);
  if (options.AbsoluteValue) {
    AbsoluteSamples(buffer, size, coding);
  } else if (options.SquareValue) {
    SquareSamples(buffer, size, coding);
  }
}

}  // namespace k7
