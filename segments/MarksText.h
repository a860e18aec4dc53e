#pragma once
// The text encodings of label files and CUE sheets: UTF-8, with or without a byte order mark,
// or Windows' Shift-JIS (CP932), told apart by their bytes.

#include <optional>
#include <string>
#include <string_view>

#include "segments/Marks.h"
#include "segments/TextEncoding.h"

namespace k7 {

struct DecodedText {
  std::string Utf8;
  std::optional<MarksError> Error;
};

// UTF-8 when the bytes after an optional byte order mark are valid UTF-8; otherwise CP932.
// Bytes that are neither are refused, naming the first line that is not.
DecodedText DecodeMarksText(std::string_view bytes);

// The bytes after a UTF-8 byte order mark, or all of them when there is none.
std::string_view WithoutByteOrderMark(std::string_view bytes);

}  // namespace k7
