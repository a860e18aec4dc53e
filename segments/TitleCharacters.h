#pragma once
// Characters a title (UTF-8) must not hold where it names a file or is written to a list file.

#include <string_view>

namespace k7 {

// C0 controls (ESC, BEL, a line end, ...), DEL and the C1 controls U+0080 to U+009F: they would
// reach a file name and whatever terminal shows it.
bool HoldsControlCharacter(std::string_view utf8);

// A blank, tab or line end: the list file's reader splits fields there.
bool HoldsFieldSeparator(std::string_view text);

}  // namespace k7
