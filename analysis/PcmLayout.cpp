/*
 * Decides from a wave header whether its samples can be read directly, and reads integer samples
 * whose width is known only at run time.
 */
#include "analysis/PcmLayout.h"

#include "core/FmtLayout.h"
#include "core/SampleFormat.h"

namespace k7 {
std::optional<PcmLayout> PcmLayoutOf(const WaveHeader& header) {
  // fmt body: tag 0-1, channels 2-3, rate 4-7, byte rate 8-11, block align 12-13, bits 14-15.
  constexpr int kBodyWithBits = 16;
  if (header.FmtSize < kBodyWithBits) return std::nullopt;
  const std::uint16_t tag = DecodeLe16(header.FmtData.data() + kFormatTagAt);
  const std::uint16_t bits = DecodeLe16(header.FmtData.data() + kBitsAt);
  // Decided first, because the widths accepted depend on it: 32 bits may be float or integer, 64
  // only float.
  const bool isFloat = SampleCodingOf(header).Kind == SampleKind::Float;
  if (isFloat) {
    if (bits != 32 && bits != 64) return std::nullopt;
  } else {
    if (tag != kFormatPcm && tag != kFormatExtensible) return std::nullopt;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
  }
  PcmLayout layout{header.Channels, bits / 8, header.BlockAlign, isFloat};
  // Stereo 24-bit needs a block align of 6; samples padded to 4 bytes give 8 and are refused.
  if (layout.Channels <= 0 || layout.BlockAlign != layout.Channels * layout.BytesPerSample) return std::nullopt;
  return layout;
}

std::int32_t ReadSample32(const std::uint8_t* bytes, int bytesPerSample) {
  switch (bytesPerSample) {
    case 1: return ReadSample32Of<1>(bytes);
    case 2: return ReadSample32Of<2>(bytes);
    case 3: return ReadSample32Of<3>(bytes);
    default: return ReadSample32Of<4>(bytes);
  }
}

}  // namespace k7
