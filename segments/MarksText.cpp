#include "segments/MarksText.h"

#include "segments/Cp932.h"

namespace k7 {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The length of the UTF-8 sequence that starts with `lead`, 0 for a byte that starts none.
int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The first byte after the lead is narrowed where the lead alone would allow overlong forms,
// surrogates or code points past U+10FFFF.
bool SecondByteFits(unsigned char lead, unsigned char second) {
  if (lead == 0xE0) return second >= 0xA0 && second <= 0xBF;
  if (lead == 0xED) return second >= 0x80 && second <= 0x9F;
  if (lead == 0xF0) return second >= 0x90 && second <= 0xBF;
  if (lead == 0xF4) return second >= 0x80 && second <= 0x8F;
  return second >= 0x80 && second <= 0xBF;
}

}  // namespace

std::string_view WithoutByteOrderMark(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  return bytes;
}

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const int length = SequenceLength(lead);
    if (length == 0 || i + static_cast<std::size_t>(length) > bytes.size()) return false;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
      if (k == 1 ? !SecondByteFits(lead, next) : (next < 0x80 || next > 0xBF)) return false;
    }
    i += static_cast<std::size_t>(length);
  }
  return true;
}

DecodedText DecodeMarksText(std::string_view bytes) {
  const bool marked = bytes.starts_with(kByteOrderMark);
  const std::string_view body = WithoutByteOrderMark(bytes);
  if (IsValidUtf8(body)) return {std::string(body), std::nullopt};
  if (!marked) {
    if (auto converted = Cp932ToUtf8(body)) return {std::move(*converted), std::nullopt};
  }
  // Convert line by line only to find the line to name.
  int number = 0;
  for (std::string_view line : SplitLines(body)) {
    ++number;
    if (!(marked ? IsValidUtf8(line) : Cp932ToUtf8(line).has_value())) break;
  }
  return {{}, MarksError{number, marked ? "not UTF-8 text" : "neither UTF-8 nor Shift-JIS text"}};
}

}  // namespace k7
