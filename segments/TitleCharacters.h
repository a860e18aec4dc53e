#pragma once
// Characters a title (UTF-8) must not hold where it names a file or is written to a list file,
// and how a title is shown where such characters would reach a terminal.

#include <string>
#include <string_view>

namespace k7 {

// C0 controls (ESC, BEL, a line end, ...), DEL and the C1 controls U+0080 to U+009F, which would
// reach a file name and whatever terminal shows it; and the characters that reorder or break
// the text around them (bidirectional embeddings, overrides and isolates U+202A to U+202E and
// U+2066 to U+2069, the separators U+2028 and U+2029), which disguise a name.
bool HoldsControlCharacter(std::string_view utf8);

// A blank, tab or line end: the list file's reader splits fields there.
bool HoldsFieldSeparator(std::string_view text);

// The text with every character HoldsControlCharacter refuses written as an escape: "\x1b" for
// a byte below 0x80 or a C1 control, "\u202e" for the others. Everything else is unchanged.
std::string EscapeControlCharacters(std::string_view utf8);

}  // namespace k7
