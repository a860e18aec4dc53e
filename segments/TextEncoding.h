#pragma once
// Which encoding a text file written by another tool is in: Windows' Shift-JIS (CP932), the
// list file's own, or UTF-8, which today's editors write.

#include <optional>
#include <string>
#include <string_view>

namespace k7 {

enum class TextEncoding { Cp932, Utf8 };

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";


// UTF-8 when the text starts with the byte-order mark or is valid UTF-8 as a whole; otherwise
// CP932. The whole text decides: a CP932 line of half-width kana ("ﾅｶ", C5 B6) is valid UTF-8
// as well, while a CP932 file of any length practically never is. Plain ASCII reads the same
// either way. Lines end at LF, CR LF or a lone CR.
TextEncoding DetectTextEncoding(std::string_view bytes);

// Why a line does not read in the text's `encoding`, or nothing when it does. In UTF-8, a line
// that is not valid UTF-8; in CP932, a line that does not decode as CP932 or that is evidently
// UTF-8 (valid UTF-8 holding a three- or four-byte sequence: a line from another editor).
std::optional<std::string> LineEncodingProblem(std::string_view line, TextEncoding encoding);

// The bytes as UTF-8, or nothing when they are not valid in `encoding`.
std::optional<std::string> DecodeText(std::string_view bytes, TextEncoding encoding);

}  // namespace k7
