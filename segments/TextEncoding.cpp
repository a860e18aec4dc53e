#include "segments/TextEncoding.h"

#include <algorithm>

#include "core/ControlCharacters.h"
#include "segments/Cp932.h"
#include "segments/Marks.h"

namespace k7 {
namespace {

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Valid UTF-8 holding a sequence of three or four bytes (kana, kanji, most symbols): Shift-JIS
// text practically never is, while its two-byte half-width kana pairs ("ﾅｶ", C5 B6) often are.
bool IsEvidentlyUtf8(std::string_view line) {
  return IsWellFormedUtf8(line) &&
         std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xE0; });
}

}  // namespace

TextEncoding DetectTextEncoding(std::string_view bytes) {
  // Line ends are ASCII, so the whole text is valid exactly when every line is.
  if (bytes.starts_with(kUtf8ByteOrderMark) || IsWellFormedUtf8(bytes)) return TextEncoding::Utf8;
  return TextEncoding::Cp932;
}

std::optional<std::string> LineEncodingProblem(std::string_view line, TextEncoding encoding) {
  if (IsAscii(line)) return std::nullopt;
  const bool utf8 = IsWellFormedUtf8(line);
  if (encoding == TextEncoding::Utf8) return utf8 ? std::nullopt : std::optional<std::string>("not UTF-8 text");
  if (IsEvidentlyUtf8(line)) return "UTF-8 text in a Shift-JIS file";
  if (Cp932ToUtf8(line)) return std::nullopt;
  return utf8 ? "UTF-8 text in a Shift-JIS file" : "neither UTF-8 nor Shift-JIS text";
}

std::optional<std::string> DecodeText(std::string_view bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::Cp932) return Cp932ToUtf8(bytes);
  if (!IsWellFormedUtf8(bytes)) return std::nullopt;
  return std::string(bytes);
}

}  // namespace k7
