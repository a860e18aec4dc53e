/*
 * Judges a parsed wave header and returns the text of the first fault found, or nullopt when the
 * checks pass. SoundRefusal tests the fmt chunk's presence and size before reading its fields,
 * then leaves the frame size to FrameRefusal. Nothing is kept between calls.
 */
#include "core/SoundCheck.h"

#include <string_view>

#include "core/FmtLayout.h"
#include "core/FormatTags.h"
#include "core/Messages.h"
#include "core/WaveHeader.h"

namespace k7 {
namespace {

constexpr int kFieldsThroughBlockAlign = kBitsAt;  // a WAVEFORMAT without the bits field

std::string NoSound(const std::string& what) { return std::string(msg::kNoSound) + ": " + what; }

// A frame holds every channel's sample in whole bytes: the bits rounded up to bytes, per channel.
std::optional<std::string> FrameRefusal(const WaveHeader& header) {
  const std::uint16_t bits = BitsPerSample(header);
  const std::uint32_t channels = header.Channels;
  // Without a bits field, only a whole number of bytes per channel can be asked for. With one, 2
  // channels of 12 bits need 2 * ((12 + 7) / 8) = 4 bytes. The caller has ruled out 0 channels,
  // which would divide by zero here.
  const bool fits = header.FmtSize < kBitsAt + 2 ? header.BlockAlign % channels == 0
                                                 : header.BlockAlign == channels * ((bits + 7u) / 8u);
  if (fits) return std::nullopt;
  std::string line = "block align " + std::to_string(header.BlockAlign) + " is not " + std::to_string(channels) +
                     (channels == 1 ? " channel" : " channels");
  if (header.FmtSize >= kBitsAt + 2) line += " of " + std::to_string(bits) + " bits";
  return NoSound(line);
}

}  // namespace

std::optional<std::string> SoundRefusal(const WaveHeader& header) {
  if (IdText(header.FmtId) != "fmt ") return NoSound("no fmt chunk");
  if (header.FmtSize < kFieldsThroughBlockAlign) {
    return NoSound("a fmt chunk of " + std::to_string(header.FmtSize) + " bytes, too short for the format");
  }
  if (const std::uint16_t tag = SampleTagOf(header); !IsReadableTag(tag)) {
    return std::string(msg::kNotPcm) + ": " + FormatTagText(tag);
  }
  if (header.SampleRate == 0) return NoSound("sample rate 0");
  if (header.Channels == 0) return NoSound("0 channels");
  // A zero would pass FrameRefusal's remainder test, as 0 % channels is 0.
  if (header.BlockAlign == 0) return NoSound("block align 0");
  return FrameRefusal(header);
}

}  // namespace k7
