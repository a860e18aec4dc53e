// Text on its way to a terminal: controls and bytes that are no UTF-8 character become escapes.
#include <gtest/gtest.h>

#include "core/ControlCharacters.h"

namespace k7 {
namespace {

struct TerminalCase {
  const char* name;
  std::string text;
  std::string shown;
};

class TerminalText : public testing::TestWithParam<TerminalCase> {};

// The second check feeds the output back in: a backslash must pass through as it is, or an escape
// such as \x1b would grow with each pass.
TEST_P(TerminalText, IsShownEscapedAndStaysSoWhenShownAgain) {
  EXPECT_EQ(EscapeForTerminal(GetParam().text), GetParam().shown);
  EXPECT_EQ(EscapeForTerminal(GetParam().shown), GetParam().shown);
}

// A control that is valid UTF-8 becomes one escape for its code point (C2 9B gives \x9b), while
// bytes that form no character are escaped one by one. In shiftJis the byte 43 is a plain C and
// stays. Some literals are split because a hex escape would otherwise take in the digits or the b
// that follow.
INSTANTIATE_TEST_SUITE_P(
    Core, TerminalText,
    testing::Values(TerminalCase{"plainAndJapanese", "take 1 テイク ～①", "take 1 テイク ～①"},
                    TerminalCase{"lineEndsKept", "Cannot Open wave file\nx.wav: gone", "Cannot Open wave file\nx.wav: gone"},
                    TerminalCase{"escapeSequence", "+skip \x1b[2J 4", "+skip \\x1b[2J 4"},
                    TerminalCase{"loneCsiByte", "a\x9b" "31mb", "a\\x9b31mb"},
                    TerminalCase{"encodedC1", "a\xC2\x9B" "b", "a\\x9bb"},
                    TerminalCase{"cutShortCharacter", "\xE3\x81", "\\xe3\\x81"},
                    TerminalCase{"overlongSlash", "\xC0\xAF", "\\xc0\\xaf"},
                    TerminalCase{"surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
                    TerminalCase{"pastUnicode", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
                    TerminalCase{"shiftJis", "\x83\x43\x83\x93", "\\x83C\\x83\\x93"},
                    TerminalCase{"fourByteCharacter", "\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},
                    TerminalCase{"bidiOverride", "\xE2\x80\xAEvaw.exe", "\\u202evaw.exe"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k7
