#pragma once
// The English line the command-line program prints after a box whose text is Japanese, for a
// reader who does not read it: the box again, "TITLE: TEXT", both in English.

#include <optional>
#include <string>
#include <string_view>

namespace k7 {

// The English box for the first line of a box's text and its title; nothing when the text is
// not one of the Japanese ones.
std::optional<std::string> EnglishBoxLine(std::string_view firstLine, std::string_view title);

}  // namespace k7
