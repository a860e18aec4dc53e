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

// The length of the well-formed UTF-8 character at `at` (1 to 4 bytes: no overlong form, no
// surrogate, nothing past U+10FFFF), or 0 for a byte that begins none.
std::size_t Utf8LengthAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) {
    return at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0u;
  };
  const unsigned lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned low = 0x80;
  unsigned high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
  }
  return length;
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

std::string EscapeForTerminal(std::string_view text) {
  std::string wellFormed;
  wellFormed.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8LengthAt(text, i);
    if (length == 0) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(text[i])));
      wellFormed += escaped;
      ++i;
      continue;
    }
    wellFormed.append(text, i, length);
    i += length;
  }
  std::string shown;
  for (std::size_t start = 0;;) {
    const std::size_t end = wellFormed.find('\n', start);
    shown += EscapeControlCharacters(std::string_view(wellFormed).substr(start, end - start));
    if (end == std::string::npos) return shown;
    shown += '\n';
    start = end + 1;
  }
}

bool IsWellFormedUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8LengthAt(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace k7
