#include "segments/TitleCharacters.h"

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
  // U+0080 to U+009F are encoded as C2 80 to C2 9F.
  if (byte == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) return 2;
  if (byte != 0xE2) return 0;
  // U+2028 to U+202E are E2 80 A8 to AE; U+2066 to U+2069 are E2 81 A6 to A9.
  if (next(1) == 0x80 && next(2) >= 0xA8 && next(2) <= 0xAE) return 3;
  if (next(1) == 0x81 && next(2) >= 0xA6 && next(2) <= 0xA9) return 3;
  return 0;
}

}  // namespace

bool HoldsControlCharacter(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (ControlLengthAt(utf8, i) != 0) return true;
  }
  return false;
}

bool HoldsFieldSeparator(std::string_view text) {
  return text.find_first_of(" \t\r\n\v\f") != std::string_view::npos;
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
    unsigned code = static_cast<unsigned char>(utf8[i]);
    if (length == 2) code = static_cast<unsigned char>(utf8[i + 1]);
    if (length == 3) {
      code = 0x2000u | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6) |
             (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
    }
    char text[8];
    std::snprintf(text, sizeof text, length == 3 ? "\\u%04x" : "\\x%02x", code);
    escaped += text;
    i += length;
  }
  return escaped;
}

}  // namespace k7
