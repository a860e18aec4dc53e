#pragma once
// How the sample bytes of a wave source are laid out, for the analyses that read samples
// themselves (the waveform summary, silence detection). Only integer PCM the header describes
// consistently is accepted; anything else has no layout and is never misread.

#include <cstdint>
#include <optional>

#include "core/WaveHeader.h"

namespace k7 {

struct PcmLayout {
  int Channels = 0;
  int BytesPerSample = 0;  // 1 (unsigned, centred on 128), 2, 3 or 4 (signed little-endian)
  int BlockAlign = 0;      // bytes per frame: Channels × BytesPerSample
};

// The layout of integer PCM (format tag 1, or extensible with 8/16/24/32 valid bits stored in
// as many bytes), or nothing.
std::optional<PcmLayout> PcmLayoutOf(const WaveHeader& header);

// One sample scaled to the full signed 32-bit range, whatever its width, so that levels
// compare across formats: 8-bit (v − 128) << 24, 16-bit << 16, 24-bit << 8.
std::int32_t ReadSample32(const std::uint8_t* bytes, int bytesPerSample);

}  // namespace k7
