/*
 * Decodes a marks text line by line, so that a refusal can name the line.
 */
#include "segments/MarksText.h"

#include <optional>

namespace k7 {

std::string_view WithoutByteOrderMark(std::string_view bytes) {
  if (bytes.starts_with(kUtf8ByteOrderMark)) bytes.remove_prefix(kUtf8ByteOrderMark.size());
  return bytes;
}

DecodedText DecodeMarksText(std::string_view bytes) {
  const bool marked = bytes.starts_with(kUtf8ByteOrderMark);
  const std::string_view body = WithoutByteOrderMark(bytes);
  // A byte-order mark settles the encoding: a bad line is then refused instead of turning the
  // whole text into CP932.
  const TextEncoding encoding = marked ? TextEncoding::Utf8 : DetectTextEncoding(body);
  DecodedText decoded;
  int number = 0;
  for (std::string_view line : SplitLines(body)) {
    ++number;
    // A mark that begins a later line (files joined together) would hide the keyword after it.
    if (line.starts_with(kUtf8ByteOrderMark)) return {{}, MarksError{number, "a byte-order mark before its text"}};
    if (std::optional<std::string> problem = LineEncodingProblem(line, encoding)) {
      return {{}, MarksError{number, std::move(*problem)}};
    }
    // LineEncodingProblem has passed the line, which the dereference relies on. The last line
    // gains an LF too.
    decoded.Utf8 += *DecodeText(line, encoding) + "\n";
  }
  return decoded;
}

}  // namespace k7
