#pragma once
// How the sample bytes of a wave source are laid out, for the analyses that read samples
// themselves (the waveform summary, silence detection). Only integer PCM and float samples the
// header describes consistently are accepted; anything else has no layout and is never misread.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "core/Bytes.h"
#include "core/WaveHeader.h"

namespace k7 {

struct PcmLayout {
  int Channels = 0;
  int BytesPerSample = 0;  // 1 (unsigned, centred on 128), 2, 3 or 4 (signed little-endian); 4 or 8 for float
  int BlockAlign = 0;      // bytes per frame: Channels × BytesPerSample
  bool Float = false;      // IEEE float samples, full scale ±1.0
};

// The layout of integer PCM (format tag 1, or extensible with 8/16/24/32 valid bits stored in
// as many bytes) or of 32- and 64-bit float (tag 3, or an extensible float), or nothing.
std::optional<PcmLayout> PcmLayoutOf(const WaveHeader& header);

// The magnitude of the lowest 32-bit sample, 2^31: full scale of ReadSample32's samples.
inline constexpr double kFullScale32 = 2147483648.0;

// One sample scaled to the full signed 32-bit range, whatever its width, so that levels
// compare across formats: 8-bit (v − 128) << 24, 16-bit << 16, 24-bit << 8.
std::int32_t ReadSample32(const std::uint8_t* bytes, int bytesPerSample);

// A float sample on the same scale: ±1.0 is the full range, louder ones clip, NaN reads as 0.
template <typename Float>
inline std::int32_t FloatSample32(const std::uint8_t* bytes) {
  Float value;
  std::memcpy(&value, bytes, sizeof value);
  if (!(value == value)) return 0;
  const double scaled = static_cast<double>(value) * 2147483648.0;
  return static_cast<std::int32_t>(std::clamp(scaled, -2147483648.0, 2147483647.0));
}

// ReadSample32 for a width known at compile time, for the loops that read every sample.
template <int BytesPerSample>
inline std::int32_t ReadSample32Of(const std::uint8_t* bytes) {
  if constexpr (BytesPerSample == 1) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0] ^ 0x80u) << 24);
  } else if constexpr (BytesPerSample == 2) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8) << 16);
  } else if constexpr (BytesPerSample == 3) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16) << 8);
  } else {
    return static_cast<std::int32_t>(DecodeLe32(bytes));
  }
}

}  // namespace k7
