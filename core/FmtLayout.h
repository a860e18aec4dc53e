#pragma once
// Where each field of a fmt chunk's body lies: the WAVEFORMATEX image, then the extensible
// form's extension. Every field is little-endian (core/Bytes.h reads and writes them).

namespace k7 {

inline constexpr int kFormatTagAt = 0;
inline constexpr int kChannelsAt = 2;
inline constexpr int kSampleRateAt = 4;
inline constexpr int kAvgBytesAt = 8;
inline constexpr int kBlockAlignAt = 12;
inline constexpr int kBitsAt = 14;
inline constexpr int kCbSizeAt = 16;
// The extensible form's extension.
inline constexpr int kValidBitsAt = 18;
inline constexpr int kChannelMaskAt = 20;
inline constexpr int kSubFormatAt = 24;

}  // namespace k7
