/*
 * Interprets the raw little-endian bytes of a fmt body: sample coding, acceptance of the
 * extensible form, and the log lines for both outcomes. CheckExtensible looks at the size before
 * it reads; the two extensible line builders take no size, so they need a body that it has already
 * found long enough.
 */
#include "core/SampleFormat.h"

#include <cstdio>
#include <cstring>

#include "core/Bytes.h"
#include "core/FmtLayout.h"
#include "core/WaveHeader.h"

namespace k7 {
namespace {

constexpr int kExtensionSize = 22;  // cbSize of WAVEFORMATEXTENSIBLE
// The GUID KSDATAFORMAT_SUBTYPE_xxx after its first four bytes, which hold the format tag.
constexpr std::uint8_t kGuidTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The format tag, or an extensible body's sub-format; a fmt too short to hold the sub-format
// gives 0, no known format.
std::uint16_t TagOf(const std::uint8_t* body, std::int32_t fmtSize = kExtensibleFmtSize) {
  const std::uint16_t tag = DecodeLe16(body + kFormatTagAt);
  if (tag != kFormatExtensible) return tag;
  // The cast keeps the low 16 bits of the sub-format, where the tag lies; CheckExtensible compares
  // all 32.
  return fmtSize < kExtensibleFmtSize ? 0 : static_cast<std::uint16_t>(DecodeLe32(body + kSubFormatAt));
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

std::string GuidText(const std::uint8_t* g) {
  char text[40];
  // The first three groups are little-endian numbers, the rest bytes in stored order, so PCM
  // prints as 00000001-0000-0010-8000-00AA00389B71. The 36 characters and the NUL fit the buffer.
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", DecodeLe32(g),
                DecodeLe16(g + 4), DecodeLe16(g + 6), g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
  return text;
}

}  // namespace

SampleCoding SampleCodingOf(const WaveHeader& header) {
  SampleCoding coding;
  const std::uint16_t tag = TagOf(header.FmtData.data(), header.FmtSize);
  coding.Kind = tag == kFormatPcm ? SampleKind::Integer : tag == kFormatFloat ? SampleKind::Float : SampleKind::Other;
  // Six-byte frames of two channels give 3 bytes per sample; seven-byte frames leave 0. Testing
  // Channels first also keeps the remainder from dividing by zero.
  if (header.Channels > 0 && header.BlockAlign > 0 && header.BlockAlign % header.Channels == 0) {
    coding.BytesPerSample = header.BlockAlign / header.Channels;
  }
  return coding;
}

ExtensibleCheck CheckExtensible(const std::uint8_t* body, std::int32_t fmtSize) {
  // The size comes first, so that no field is read from a body too short to hold it.
  if (fmtSize < kExtensibleFmtSize || DecodeLe16(body) != kFormatExtensible) return ExtensibleCheck::NotExtensible;
  const std::uint16_t cbSize = DecodeLe16(body + kCbSizeAt);
  // cbSize must cover the whole extension and still end within the fmt: 20 is refused even when
  // the body is long enough.
  if (cbSize < kExtensionSize || kClassicFmtLimit + cbSize > fmtSize) return ExtensibleCheck::CbSizeTooSmall;
  const std::uint32_t code = DecodeLe32(body + kSubFormatAt);
  const bool known = std::memcmp(body + kSubFormatAt + 4, kGuidTail, sizeof kGuidTail) == 0;
  // Both halves of the GUID must match, as a foreign GUID may begin with 1 or 3 too.
  if (!known || (code != kFormatPcm && code != kFormatFloat)) return ExtensibleCheck::OtherSubFormat;
  return ExtensibleCheck::Accepted;
}

std::string ExtensibleFormLine(const std::uint8_t* body) {
  const std::uint16_t bits = DecodeLe16(body + kBitsAt);
  const std::uint16_t valid = DecodeLe16(body + kValidBitsAt);
  std::string line = TagOf(body) == kFormatFloat ? "+extensible float " : "+extensible PCM ";
  line += std::to_string(bits) + " bits";
  // Valid bits of 0, or equal to the container's, add nothing to the line.
  if (valid != 0 && valid != bits) line += ", " + std::to_string(valid) + " valid";
  return line + ", mask " + Hex(DecodeLe32(body + kChannelMaskAt));
}

std::optional<std::string> SampleWidthRefusal(const std::uint8_t* body, std::int32_t fmtSize) {
  // A body that ends before its bits field gives nothing to judge, so it is not refused here.
  if (fmtSize < kBitsAt + 2) return std::nullopt;
  const std::uint16_t bits = DecodeLe16(body + kBitsAt);
  const bool extensible = DecodeLe16(body) == kFormatExtensible;
  const std::string form = extensible ? "+extensible " : "+";
  // A truncated extensible body has tag 0 and so passes this float test.
  if (TagOf(body, fmtSize) == kFormatFloat && bits != 32 && bits != 64) {
    return form + "float " + std::to_string(bits) + " bits is not readable: float samples have 32 or 64";
  }
  // The classic form has no valid-bits field; 0 never exceeds the container, while 20 valid in 16
  // bits is refused.
  const std::uint16_t valid = extensible ? DecodeLe16(body + kValidBitsAt) : 0;
  if (valid > bits) {
    return form + "PCM " + std::to_string(bits) + " bits with " + std::to_string(valid) +
           " valid is not readable: more valid bits than the sample holds";
  }
  return std::nullopt;
}

std::uint64_t WholeFrameBytes(std::uint64_t bytes, std::uint16_t blockAlign) {
  // Also keeps the remainder below from dividing by zero. With 4-byte frames, 1003 bytes become
  // 1000.
  if (blockAlign == 0) return bytes;
  return bytes - bytes % blockAlign;
}

// Any check but CbSizeTooSmall gets the sub-format line, so call this only for a refusal.
std::string ExtensibleRefusalLine(ExtensibleCheck check, const std::uint8_t* body) {
  if (check == ExtensibleCheck::CbSizeTooSmall) {
    return "+extensible fmt with cbSize " + std::to_string(DecodeLe16(body + kCbSizeAt)) + " is not readable";
  }
  return "+extensible sub-format " + GuidText(body + kSubFormatAt) + " is neither PCM nor float";
}

}  // namespace k7
