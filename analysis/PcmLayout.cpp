#include "analysis/PcmLayout.h"

#include "core/Bytes.h"

namespace k7 {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

std::optional<PcmLayout> PcmLayoutOf(const WaveHeader& header) {
  // fmt body: tag 0-1, channels 2-3, rate 4-7, byte rate 8-11, block align 12-13, bits 14-15.
  constexpr int kBodyWithBits = 16;
  if (header.FmtSize < kBodyWithBits) return std::nullopt;
  const std::uint16_t tag = DecodeLe16(header.FmtData.data());
  const std::uint16_t bits = DecodeLe16(header.FmtData.data() + 14);
  if (tag != kFormatPcm && tag != kFormatExtensible) return std::nullopt;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
  PcmLayout layout{header.Channels, bits / 8, header.BlockAlign};
  if (layout.Channels <= 0 || layout.BlockAlign != layout.Channels * layout.BytesPerSample) return std::nullopt;
  return layout;
}

std::int32_t ReadSample32(const std::uint8_t* bytes, int bytesPerSample) {
  switch (bytesPerSample) {
    case 1: return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0] ^ 0x80u) << 24);
    case 2: return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8) << 16);
    case 3:
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16) << 8);
    default: return static_cast<std::int32_t>(DecodeLe32(bytes));
  }
}

}  // namespace k7
