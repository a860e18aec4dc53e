/*
 * Gathers the facts of a parsed wave header into one struct and renders that struct as a text line
 * or as JSON. All deriving happens in SummarizeWave, so the two renderings only lay out the same
 * values and cannot disagree on them. The header must have been parsed first, because the fmt
 * bytes are read at fixed offsets.
 */
#include "app/InfoSummary.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/Bytes.h"
#include "core/FmtLayout.h"
#include "core/FormatTags.h"
#include "core/SampleFormat.h"
#include "core/WaveHeader.h"

namespace k7 {

InfoSummary SummarizeWave(const std::string& path, const WaveHeader& header, std::uint64_t fileBytes) {
  InfoSummary summary;
  summary.Path = path;
  summary.Container = IdText(header.RiffId);
  const std::uint8_t* body = header.FmtData.data();
  summary.Extensible = CheckExtensible(body, header.FmtSize) == ExtensibleCheck::Accepted;
  switch (SampleCodingOf(header).Kind) {
    case SampleKind::Integer: summary.Format = "PCM"; break;
    case SampleKind::Float: summary.Format = "float"; break;
    case SampleKind::Other: summary.Format = EncodingName(header); break;
  }
  summary.SampleRate = header.SampleRate;
  summary.Channels = header.Channels;
  summary.Bits = DecodeLe16(body + kBitsAt);
  // Only an accepted extensible fmt is read for valid bits. A stored 0 falls back to the full
  // width, so 24 bits with 20 valid gives 20, and with 0 gives 24.
  const std::uint16_t valid = summary.Extensible ? DecodeLe16(body + kValidBitsAt) : 0;
  summary.ValidBits = valid != 0 ? valid : summary.Bits;
  summary.DataBytes = header.DataPresent;
  // Division drops a partial last frame: 529203 bytes at 4 bytes a frame give 132300 frames. A
  // block size of 0 gives 0 frames instead of a division by zero.
  summary.Frames = header.BlockAlign > 0 ? header.DataPresent / static_cast<std::uint16_t>(header.BlockAlign) : 0;
  if (header.SampleRate > 0) {
    summary.DurationSeconds = static_cast<double>(summary.Frames) / static_cast<double>(header.SampleRate);
  }
  summary.FileBytes = fileBytes;
  return summary;
}

std::string SummaryLine(const InfoSummary& summary) {
  std::string line = "+summary " + summary.Container + (summary.Extensible ? " extensible " : " ") + summary.Format +
                     " " + std::to_string(summary.Bits) + " bits";
  // The valid bits are mentioned only when they differ from the sample width.
  if (summary.ValidBits != summary.Bits) line += " (" + std::to_string(summary.ValidBits) + " valid)";
  char duration[48];
  std::snprintf(duration, sizeof duration, "%.3f s", summary.DurationSeconds);
  line += ", " + std::to_string(summary.SampleRate) + " Hz, " + std::to_string(summary.Channels) +
          (summary.Channels == 1 ? " channel, " : " channels, ") + duration + " (" + std::to_string(summary.Frames) +
          " frames), data " + std::to_string(summary.DataBytes) + " bytes, file " +
          std::to_string(summary.FileBytes) + " bytes";
  return line;
}

// The duration stays unrounded here, while the text line cuts it to three decimals.
nlohmann::json SummaryJson(const InfoSummary& summary) {
  return {{"path", summary.Path},
          {"container", summary.Container},
          {"format", summary.Format},
          {"extensible", summary.Extensible},
          {"sample_rate", summary.SampleRate},
          {"channels", summary.Channels},
          {"bits", summary.Bits},
          {"valid_bits", summary.ValidBits},
          {"frames", summary.Frames},
          {"duration_seconds", summary.DurationSeconds},
          {"data_bytes", summary.DataBytes},
          {"file_bytes", summary.FileBytes}};
}

}  // namespace k7
