#include "core/ControlCharacters.h"

#include <cstdio>

namespace k7 {
namespace {

// The length of the character HoldsControlCharacter refuses at `at` (1 to 3 bytes), or 0.
std::size_t ControlLengthAt(std::string_view utf8, std::size_t at) {
  const auto byte = static_cast<unsigned char>(utf8[at]);
  if (byte < 0x20 || byte == 0x7F) return 1;
  const auto next = [&](std::size_t k) {
    return at + k < utf8.size() ? static_cast<unsigned char>(utf8[at + k]) : 0;
  };
  // U+0080 to U+009F are encoded as C2 80 to C2 9F; U+061C as D8 9C.
  if (byte == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) return 2;
  if (byte == 0xD8 && next(1) == 0x9C) return 2;
  if (byte != 0xE2) return 0;
  // U+200E and U+200F are E2 80 8E and 8F; U+2028 to U+202E are E2 80 A8 to AE; U+2066 to
  // U+2069 are E2 81 A6 to A9.
  if (next(1) == 0x80 && (next(2) == 0x8E || next(2) == 0x8F)) return 3;
  if (next(1) == 0x80 && next(2) >= 0xA8 && next(2) <= 0xAE) return 3;
  if (next(1) == 0x81 && next(2) >= 0xA6 && next(2) <= 0xA9) return 3;
  return 0;
}

// The code point of the `length` bytes at `at`, which ControlLengthAt found.
unsigned CodePointAt(std::string_view utf8, std::size_t at, std::size_t length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[at + k]) & 0xFFu; };
  if (length == 1) return byte(0);
  if (length == 2) return (byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
  return (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
}

}  // namespace

bool HoldsControlCharacter(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (ControlLengthAt(utf8, i) != 0) return true;
  }
  return false;
}

std::string EscapeControlCharacters(std::string_view utf8) {
  std::string escaped;
  escaped.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t length = ControlLengthAt(utf8, i);
    if (length == 0) {
      escaped += utf8[i++];
      continue;
    }
    const unsigned code = CodePointAt(utf8, i, length);
    char text[8];
    std::snprintf(text, sizeof text, code < 0xA0 ? "\\x%02x" : "\\u%04x", code);
    escaped += text;
    i += length;
  }
  return escaped;
}

}  // namespace k7
