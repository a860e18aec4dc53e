#pragma once
// Little-endian fields of the wave format, read and written one byte at a time so that the
// code never depends on the host's byte order or on struct packing.

#include <cstddef>
#include <cstdint>

namespace k7 {

inline std::uint16_t DecodeLe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t DecodeLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void EncodeLe16(std::uint16_t value, std::uint8_t* p) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void EncodeLe32(std::uint32_t value, std::uint8_t* p) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
  p[2] = static_cast<std::uint8_t>(value >> 16);
  p[3] = static_cast<std::uint8_t>(value >> 24);
}

inline std::uint64_t DecodeLe64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(DecodeLe32(p)) | (static_cast<std::uint64_t>(DecodeLe32(p + 4)) << 32);
}

inline void EncodeLe64(std::uint64_t value, std::uint8_t* p) {
  EncodeLe32(static_cast<std::uint32_t>(value), p);
  EncodeLe32(static_cast<std::uint32_t>(value >> 32), p + 4);
}

}  // namespace k7
