/*
 * Reads the coding, bit depth and speaker mask out of a stored fmt body and puts names to format
 * tags. Each reader tests FmtSize before it decodes a field, so a short body yields 0 or nothing
 * instead of stray bytes. SampleTagOf resolves the extensible form first, and EncodingName looks
 * up what it returns.
 */
#include "core/FormatTags.h"

#include <array>
#include <cstdio>
#include <utility>

#include "core/Bytes.h"
#include "core/FmtLayout.h"
#include "core/SampleFormat.h"
#include "core/WaveHeader.h"

namespace k7 {
namespace {

// Those a wave file is met with in practice (RFC 2361 and the registered list).
constexpr std::array<std::pair<std::uint16_t, std::string_view>, 36> kTagNames{{
    {0x0001, "PCM"},
    {0x0002, "MS ADPCM"},
    {0x0003, "float"},
    {0x0006, "A-law"},
    {0x0007, "µ-law"},
    {0x0010, "OKI ADPCM"},
    {0x0011, "IMA ADPCM"},
    {0x0016, "G.723 ADPCM"},
    {0x0020, "Yamaha ADPCM"},
    {0x0022, "TrueSpeech"},
    {0x0031, "GSM 6.10"},
    {0x0040, "G.721"},
    {0x0042, "G.723"},
    {0x0045, "G.726"},
    {0x0050, "MPEG"},
    {0x0055, "MP3"},
    {0x0061, "Duck DK4 ADPCM"},
    {0x0062, "Duck DK3 ADPCM"},
    {0x0064, "G.726"},
    {0x0065, "G.722"},
    {0x0069, "Voxware ADPCM"},
    {0x0092, "AC-3 (S/PDIF)"},
    {0x00FF, "AAC"},
    {0x0160, "WMA"},
    {0x0161, "WMA"},
    {0x0162, "WMA Pro"},
    {0x0163, "WMA Lossless"},
    {0x028F, "G.722"},
    {0x1600, "AAC (ADTS)"},
    {0x1602, "AAC (LATM)"},
    {0x2000, "AC-3"},
    {0x2001, "DTS"},
    {0x674F, "Vorbis"},
    {0x706D, "AAC"},
    {0xA106, "AAC"},
    {0xF1AC, "FLAC"},
}};

}  // namespace

// Expects a tag already resolved by SampleTagOf: the extensible tag itself is refused here,
// whatever its sub-format holds.
bool IsReadableTag(std::uint16_t tag) {
  return tag == kFormatPcm || tag == kFormatFloat || tag == kFormatALaw || tag == kFormatMuLaw;
}

std::string_view FormatTagName(std::uint16_t tag) {
  // Names repeat (0x0045 and 0x0064 are both "G.726"), so a name cannot be turned back into its
  // tag.
  for (const auto& [known, name] : kTagNames) {
    if (known == tag) return name;
  }
  return "unknown";
}

std::string FormatTagText(std::uint16_t tag) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04X", tag);
  return "format 0x" + std::string(hex) + " (" + std::string(FormatTagName(tag)) + ")";
}

std::uint16_t SampleTagOf(const WaveHeader& header) {
  // The tag fills bytes 0 and 1, so a body that ends before kChannelsAt (2) does not hold it
  // whole.
  if (header.FmtSize < kChannelsAt) return 0;
  const std::uint8_t* body = header.FmtData.data();
  const std::uint16_t tag = DecodeLe16(body + kFormatTagAt);
  if (tag != kFormatExtensible) return tag;
  // The sub-format GUID begins with the classic tag: bytes 01 00 there give 1, "PCM".
  return header.FmtSize < kExtensibleFmtSize ? 0 : DecodeLe16(body + kSubFormatAt);
}

std::string_view EncodingName(const WaveHeader& header) { return FormatTagName(SampleTagOf(header)); }

std::uint16_t BitsPerSample(const WaveHeader& header) {
  // The field is two bytes at 14, so a body of 14 bytes, which ends at the block alignment, gives
  // 0.
  return header.FmtSize < kBitsAt + 2 ? 0 : DecodeLe16(header.FmtData.data() + kBitsAt);
}

std::uint16_t ValidBitsPerSample(const WaveHeader& header) {
  const std::uint8_t* body = header.FmtData.data();
  if (header.FmtSize >= kExtensibleFmtSize && DecodeLe16(body + kFormatTagAt) == kFormatExtensible) {
    const std::uint16_t valid = DecodeLe16(body + kValidBitsAt);
    // A 24-bit sample in a 32-bit container gives 24 here, while BitsPerSample gives 32; a field
    // of 0 falls through to the container's bits.
    if (valid != 0) return valid;
  }
  return BitsPerSample(header);
}

std::optional<std::uint32_t> ChannelMaskOf(const WaveHeader& header) {
  const std::uint8_t* body = header.FmtData.data();
  if (header.FmtSize < kExtensibleFmtSize || DecodeLe16(body + kFormatTagAt) != kFormatExtensible) return std::nullopt;
  const std::uint32_t mask = DecodeLe32(body + kChannelMaskAt);
  if (mask == 0) return std::nullopt;  // channels tied to no speakers (sox writes it for 3, 5, 7)
  return mask;
}

}  // namespace k7
