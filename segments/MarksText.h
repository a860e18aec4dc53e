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

// The text in the encoding DetectTextEncoding tells, its lines ended by LF. Refused, naming
// the first line that shows it: a line that does not read in that encoding (a file mixing
// UTF-8 and CP932 lines, or bytes that are neither), a byte-order mark before a later line.
DecodedText DecodeMarksText(std::string_view bytes);

// The bytes after a UTF-8 byte order mark, or all of them when there is none.
std::string_view WithoutByteOrderMark(std::string_view bytes);

}  // namespace k7
