/*
 * Builds the padded header in memory: the page remainders give the padding, the little-endian
 * helpers patch the RIFF size in place, and the JUNK chunk is spliced in last. Each refusal
 * returns before the first write, so a caller gets either a complete new header or its own bytes
 * back.
 */
#include "split/SharedLayout.h"

#include <cstring>
#include <limits>

#include "core/SharedBlocks.h"

namespace k7 {
namespace {

constexpr std::size_t kChunkHeader = 8;     // id and 32-bit size
constexpr std::size_t kRiffSizeAt = 4;      // after "RIFF"
constexpr std::size_t kDs64RiffSizeAt = 20; // "RF64", size, "WAVE", "ds64", ds64 size

std::uint64_t ReadLe(const std::uint8_t* p, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

void WriteLe(std::uint64_t value, std::uint8_t* p, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> AlignedWaveHeader(std::vector<std::uint8_t> header, std::int64_t sourceOffset) {
  if (header.size() < kDs64RiffSizeAt + 8 || sourceOffset < 0) return header;
  // The data start after the header, the JUNK chunk's own 8 bytes and its body.
  const auto page = static_cast<std::uint64_t>(kSharedPage);
  const std::uint64_t bodyStart = header.size() + kChunkHeader;
  // Adding a page before subtracting keeps the unsigned difference from wrapping. With a 4096-byte
  // page, a 44-byte header and offset 10000: (1808 + 4096 - 52) % 4096 = 1756, and 44 + 8 + 1756 =
  // 1808.
  const std::uint64_t body = (static_cast<std::uint64_t>(sourceOffset) % page + page - bodyStart % page) % page;
  if (body % 2 != 0) return header;

  const bool wide = std::memcmp(header.data(), "RF64", 4) == 0;
  std::uint8_t* riffSize = header.data() + (wide ? kDs64RiffSizeAt : kRiffSizeAt);
  const int sizeBytes = wide ? 8 : 4;
  const std::uint64_t grown = ReadLe(riffSize, sizeBytes) + kChunkHeader + body;
  if (!wide && grown > std::numeric_limits<std::uint32_t>::max() - 1) return header;  // 0xFFFFFFFF means RF64
  // Must come before the insert, which may reallocate the header and leave riffSize dangling.
  WriteLe(grown, riffSize, sizeBytes);

  std::vector<std::uint8_t> junk(kChunkHeader + body, 0);
  std::memcpy(junk.data(), "JUNK", 4);
  WriteLe(body, junk.data() + 4, 4);
  header.insert(header.end() - kChunkHeader, junk.begin(), junk.end());
  return header;
}

}  // namespace k7
