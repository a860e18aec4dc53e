#pragma once
// Texts the window shows in its user's language. Qt's lupdate reads each marked text into the
// window's catalogue (ui/translations) under the context given; the window looks the designed
// text up there when it shows it. Everywhere else the text is used as it stands.

#include <string_view>

namespace k7 {

consteval std::string_view Translatable(std::string_view /*context*/, std::string_view text) { return text; }

}  // namespace k7
