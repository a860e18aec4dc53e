#pragma once
// The list file's text encoding: Windows' Shift-JIS (CP932), which also holds the NEC and IBM
// extensions (～, ①) that Windows-made list files carry.

#include <optional>
#include <string>
#include <string_view>

namespace k7 {

// Nothing when the text holds a character CP932 cannot store.
std::optional<std::string> Utf8ToCp932(std::string_view utf8);
// Nothing when the bytes are not valid CP932.
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);

}  // namespace k7
