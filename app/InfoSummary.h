#pragma once
// What info says of a wave file after its header lines: one summary line, or the same as JSON.
// Sizes are the file's true 64-bit sizes, whatever the 32-bit fields the header lines show.

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace k7 {

struct WaveHeader;

struct InfoSummary {
  std::string Path;
  std::string Container;  // "RIFF", "RF64" or "BW64"
  std::string Format;     // "PCM", "float", or the coding's name ("A-law", "µ-law")
  bool Extensible = false;
  std::uint32_t SampleRate = 0;
  int Channels = 0;
  int Bits = 0;       // bits per sample as the fmt chunk gives them
  int ValidBits = 0;  // an extensible fmt's valid bits; Bits otherwise
  std::uint64_t Frames = 0;      // whole frames of the data present
  double DurationSeconds = 0.0;  // Frames / SampleRate; 0 for a rate of 0
  std::uint64_t DataBytes = 0;   // the data bytes the file holds
  std::uint64_t FileBytes = 0;
};

// From a header ParseWaveHeader accepted and the file's size.
InfoSummary SummarizeWave(const std::string& path, const WaveHeader& header, std::uint64_t fileBytes);

// "+summary RIFF PCM 16 bits, 44100 Hz, 2 channels, 3.000 s (132300 frames), data 529200 bytes,
// file 529244 bytes"; an extensible file says "extensible PCM 24 bits (20 valid)".
std::string SummaryLine(const InfoSummary& summary);

// The same fields as a JSON object: path, container, format, extensible, sample_rate, channels,
// bits, valid_bits, frames, duration_seconds, data_bytes, file_bytes.
nlohmann::json SummaryJson(const InfoSummary& summary);

}  // namespace k7
