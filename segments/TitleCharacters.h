#pragma once
// Characters a title (UTF-8) must not hold where it names a file or is written to a list file
// (the control characters themselves live in core/ControlCharacters.h).

#include <string_view>

#include "core/ControlCharacters.h"

namespace k7 {

// A blank, tab or line end: the list file's reader splits fields there.
bool HoldsFieldSeparator(std::string_view text);

}  // namespace k7
