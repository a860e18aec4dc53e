#pragma once
// Which encoding a text file written by another tool is in: Windows' Shift-JIS (CP932), the
// list file's own, or UTF-8, which today's editors write.

#include <optional>
#include <string>
#include <string_view>

namespace k7 {

enum class TextEncoding { Cp932, Utf8 };

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// UTF-8 when the text starts with the byte-order mark; otherwise the encoding of its first line
// that is not plain ASCII: UTF-8 when that line is valid UTF-8, CP932 when it is not. Japanese
// in CP932 is practically never valid UTF-8 (its kana pairs open with bytes UTF-8 uses only as
// continuations), while Japanese in UTF-8 often is valid CP932 ("イントロ" is), so UTF-8 is tried
// first. Plain ASCII reads the same either way. Lines end at LF, CR LF or a lone CR.
TextEncoding DetectTextEncoding(std::string_view bytes);

// Why a line does not read in the text's `encoding` (a line of the other encoding in a mixed
// file, or of neither), or nothing when it does.
std::optional<std::string> LineEncodingProblem(std::string_view line, TextEncoding encoding);

// The bytes as UTF-8, or nothing when they are not valid in `encoding`.
std::optional<std::string> DecodeText(std::string_view bytes, TextEncoding encoding);

}  // namespace k7
