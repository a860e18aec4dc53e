#include "segments/MarksText.h"

#include "segments/Cp932.h"

namespace k7 {

std::string_view WithoutByteOrderMark(std::string_view bytes) {
  if (bytes.starts_with(kUtf8ByteOrderMark)) bytes.remove_prefix(kUtf8ByteOrderMark.size());
  return bytes;
}

DecodedText DecodeMarksText(std::string_view bytes) {
  const bool marked = bytes.starts_with(kUtf8ByteOrderMark);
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
