#pragma once
// Whether a wave header that parsed describes samples this system can cut: a fmt chunk of a
// readable coding (core/FormatTags.h) with a rate, channels and a frame size that agree.

#include <optional>
#include <string>

namespace k7 {

struct WaveHeader;

// The refusal's text without the file's name: "not PCM: format 0x2000 (AC-3)", or "no sound: "
// and what is missing or wrong ("no fmt chunk", "sample rate 0", "0 channels", "block align 0",
// "block align 3 is not 2 channels of 16 bits"); nothing for a header of sound.
std::optional<std::string> SoundRefusal(const WaveHeader& header);

}  // namespace k7
