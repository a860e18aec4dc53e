// libFuzzer target: any bytes as a wave file must parse without a crash, a hang or a read
// outside the header image; the offsets of a split and the sine of a join made from the header
// must stay defined (no overflow, no infinite or undefined number cast to an integer); the
// metadata read around the data, cut to a segment and written out reads back as the same.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "core/MetadataChunks.h"
#include "core/NullToolkit.h"
#include "core/SampleFormat.h"
#include "core/WaveHeader.h"
#include "core/WaveMetadata.h"
#include "join/JoinWriter.h"
#include "join/SampleRewrite.h"
#include "split/SegmentWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  k7::FileHandle file(memfd_create("wave", MFD_CLOEXEC));
  if (!file.valid() || !file.WriteAll(data, size) || file.Seek(0, SEEK_SET) != 0) return 0;
  k7::NullToolkit toolkit;
  const k7::WaveReading reading = k7::ReadWaveHeader(file);
  // The chunks lie in the file, in order.
  std::int64_t after = 12;
  for (const k7::WaveChunk& chunk : reading.Chunks) {
    if (chunk.Offset < after || chunk.Offset + 8 > static_cast<std::int64_t>(size)) __builtin_trap();
    after = chunk.Offset + 8;
  }
  const k7::WaveHeader& header = reading.Header;
  if (reading.Accepted) {
    if (header.DataOffset > static_cast<std::int64_t>(size) || header.DataPresent > size) __builtin_trap();
    const auto out = k7::EncodeWaveHeader(header, header.DataPresent);
    const std::size_t fact = k7::SampleCodingOf(header).Kind == k7::SampleKind::Integer ? 0 : 12;
    if (out.size() != 28 + fact + static_cast<std::size_t>(header.FmtSize + (header.FmtSize & 1))) __builtin_trap();
    const k7::WaveMetadata metadata = k7::ReadWaveMetadata(file, static_cast<std::uint64_t>(header.DataOffset), header.DataPresent);
    const std::uint64_t frames = header.BlockAlign > 0 ? header.DataPresent / header.BlockAlign : 0;
    const k7::WaveMetadata segment = k7::SegmentMetadata(metadata, frames / 4, frames / 2);
    const std::vector<std::uint8_t> chunks = k7::EncodeMetadataChunks(segment);
    if (chunks.size() % 2 != 0) __builtin_trap();
    k7::WaveMetadata back;
    for (std::size_t at = 0; at + 8 <= chunks.size();) {
      const std::uint32_t bodySize = chunks[at + 4] | chunks[at + 5] << 8 | chunks[at + 6] << 16 | static_cast<std::uint32_t>(chunks[at + 7]) << 24;
      if (bodySize > chunks.size() - at - 8) __builtin_trap();
      k7::FourCc id;
      std::copy(chunks.begin() + static_cast<std::ptrdiff_t>(at), chunks.begin() + static_cast<std::ptrdiff_t>(at) + 4, id.begin());
      k7::TakeMetadataChunk(id, std::span(chunks).subspan(at + 8, bodySize), back);
      at += 8 + bodySize + (bodySize & 1u);
    }
    if (!(back == segment)) __builtin_trap();
    for (const std::int32_t ms : {0, 1000, 2147483647}) k7::MsToByteOffset(ms, header.SampleRate, header.BlockAlign);
    k7::JoinOptions sine;
    sine.SineWave = true;
    if (const auto wave = k7::PrepareRewrite(sine, header, toolkit)) {
      std::uint8_t block[64];
      std::int64_t frame = 2147483647;  // the last frames of the largest join
      k7::FillSineBlock(block, sizeof block, *wave, frame);
    }
  }
  return 0;
}
