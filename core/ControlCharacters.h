#pragma once
// Characters that must reach no file name and no terminal as they stand, and how text holding
// them is shown: titles, and the paths named in a reason line.

#include <string>
#include <string_view>

namespace k7 {

// C0 controls (ESC, BEL, a line end, ...), DEL and the C1 controls U+0080 to U+009F, which would
// reach a file name and whatever terminal shows it; and the characters that reorder or break
// the text around them (the marks U+200E, U+200F and U+061C, bidirectional embeddings,
// overrides and isolates U+202A to U+202E and U+2066 to U+2069, the separators U+2028 and
// U+2029), which disguise a name.
bool HoldsControlCharacter(std::string_view utf8);

// The text with every character HoldsControlCharacter refuses written as an escape: "\x1b" for
// a byte below 0x80 or a C1 control, "\u202e" for the others. Everything else is unchanged.
std::string EscapeControlCharacters(std::string_view utf8);

// Text on its way to a terminal (the command line's log and boxes): each line's control
// characters escaped as EscapeControlCharacters does, the line ends kept, and every byte that
// is not part of a well-formed UTF-8 character written "\xNN" (a lone 0x9B is a terminal's
// control sequence introducer, and a name need not be UTF-8). Text already escaped stays as it is.
std::string EscapeForTerminal(std::string_view text);

// Whether every byte of the text is part of a well-formed UTF-8 character.
bool IsWellFormedUtf8(std::string_view text);

}  // namespace k7
