#pragma once
// The format tags of a fmt chunk by name: which ones this reader takes as samples it can cut
// (integer PCM, IEEE float, µ-law, A-law) and what the common others are called, so that a
// refusal can say what the file holds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace k7 {

struct WaveHeader;

inline constexpr std::uint16_t kFormatALaw = 6;
inline constexpr std::uint16_t kFormatMuLaw = 7;

// Integer PCM, float, A-law or µ-law: samples whose frames can be cut anywhere.
bool IsReadableTag(std::uint16_t tag);

// The tag's common name ("AC-3", "MS ADPCM"), or "unknown" for a tag not listed.
std::string_view FormatTagName(std::uint16_t tag);

// "format 0x2000 (AC-3)": a tag as a refusal names it.
std::string FormatTagText(std::uint16_t tag);

// The tag the samples are coded by: the classic tag, or an extensible fmt's sub-format; 0 for a
// fmt too short to hold one.
std::uint16_t SampleTagOf(const WaveHeader& header);

// The samples' coding by name for a reader's summary: "PCM", "float", "A-law", "µ-law", or the
// tag's name.
std::string_view EncodingName(const WaveHeader& header);

// Bits per sample as the fmt chunk gives them (the container's), 0 when it holds none.
std::uint16_t BitsPerSample(const WaveHeader& header);

// Valid bits per sample: an extensible fmt's valid bits where it names them, else the bits.
std::uint16_t ValidBitsPerSample(const WaveHeader& header);

// The speaker positions of an extensible fmt's channels (its channel mask), or nothing for a
// classic fmt or a mask of 0, which name none.
std::optional<std::uint32_t> ChannelMaskOf(const WaveHeader& header);

}  // namespace k7
