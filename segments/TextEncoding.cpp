#include "segments/TextEncoding.h"

#include <algorithm>

#include "segments/Cp932.h"
#include "segments/Marks.h"

namespace k7 {
namespace {

// The length of the sequence a lead byte opens (0 for a byte that cannot lead), and the range
// its second byte must lie in, which excludes overlong forms, surrogates and values past U+10FFFF.
struct Utf8Lead {
  int length;
  unsigned char secondLow;
  unsigned char secondHigh;
};

Utf8Lead LeadOf(unsigned char byte) {
  if (byte < 0x80) return {1, 0, 0};
  if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Valid UTF-8 holding a sequence of three or four bytes (kana, kanji, most symbols): Shift-JIS
// text practically never is, while its two-byte half-width kana pairs ("ﾅｶ", C5 B6) often are.
bool IsEvidentlyUtf8(std::string_view line) {
  return IsValidUtf8(line) &&
         std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xE0; });
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Lead lead = LeadOf(static_cast<unsigned char>(bytes[i]));
    if (lead.length == 0 || bytes.size() - i < static_cast<std::size_t>(lead.length)) return false;
    for (int k = 1; k < lead.length; ++k) {
      const auto byte = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
      const unsigned char low = k == 1 ? lead.secondLow : 0x80;
      const unsigned char high = k == 1 ? lead.secondHigh : 0xBF;
      if (byte < low || byte > high) return false;
    }
    i += static_cast<std::size_t>(lead.length);
  }
  return true;
}

TextEncoding DetectTextEncoding(std::string_view bytes) {
  // Line ends are ASCII, so the whole text is valid exactly when every line is.
  if (bytes.starts_with(kUtf8ByteOrderMark) || IsValidUtf8(bytes)) return TextEncoding::Utf8;
  return TextEncoding::Cp932;
}

std::optional<std::string> LineEncodingProblem(std::string_view line, TextEncoding encoding) {
  if (IsAscii(line)) return std::nullopt;
  const bool utf8 = IsValidUtf8(line);
  if (encoding == TextEncoding::Utf8) return utf8 ? std::nullopt : std::optional<std::string>("not UTF-8 text");
  if (IsEvidentlyUtf8(line)) return "UTF-8 text in a Shift-JIS file";
  if (Cp932ToUtf8(line)) return std::nullopt;
  return utf8 ? "UTF-8 text in a Shift-JIS file" : "neither UTF-8 nor Shift-JIS text";
}

std::optional<std::string> DecodeText(std::string_view bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::Cp932) return Cp932ToUtf8(bytes);
  if (!IsValidUtf8(bytes)) return std::nullopt;
  return std::string(bytes);
}

}  // namespace k7
