#pragma once
// What a wave file's fmt body says about its samples: the format tags, the extensible form's
// sub-format, channel mask and valid bits, and the coding every sample rewrite and reader needs
// (integer or float, bytes per sample).

#include <cstdint>
#include <optional>
#include <string>

namespace k7 {

struct WaveHeader;

inline constexpr std::uint16_t kFormatPcm = 1;
inline constexpr std::uint16_t kFormatFloat = 3;
inline constexpr std::uint16_t kFormatExtensible = 0xFFFE;

enum class SampleKind { Integer, Float, Other };

struct SampleCoding {
  SampleKind Kind = SampleKind::Other;
  int BytesPerSample = 0;  // the frame's bytes per channel; 0 when the header does not divide
  bool operator==(const SampleCoding&) const = default;
};

// From the format tag (the extensible form's sub-format) and the frame size per channel.
SampleCoding SampleCodingOf(const WaveHeader& header);

enum class ExtensibleCheck { Accepted, NotExtensible, CbSizeTooSmall, OtherSubFormat };

// Whether a fmt body of `fmtSize` bytes whose first 40 are `body` is an extensible one of PCM or
// float samples.
ExtensibleCheck CheckExtensible(const std::uint8_t* body, std::int32_t fmtSize);

// The log line naming an accepted extensible form: "+extensible PCM 24 bits, mask 0x3", with
// ", 20 valid" after the bits when fewer of them are valid.
std::string ExtensibleFormLine(const std::uint8_t* body);

// The log line naming what makes a fmt body of `fmtSize` bytes (classic or extensible) unreadable
// samples: float of other than 32 or 64 bits, or more valid bits than the container holds;
// nothing when its samples can be read.
std::optional<std::string> SampleWidthRefusal(const std::uint8_t* body, std::int32_t fmtSize);

// The first `bytes` rounded down to whole frames of `blockAlign` bytes; all of them when the
// frame size is no size.
std::uint64_t WholeFrameBytes(std::uint64_t bytes, std::uint16_t blockAlign);

// The log line naming why an extensible body was refused.
std::string ExtensibleRefusalLine(ExtensibleCheck check, const std::uint8_t* body);

}  // namespace k7
