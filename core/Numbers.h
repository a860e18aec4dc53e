#pragma once
// The number rules shared by every handler: whole numbers from cells and edits, real numbers
// from the sine edits, and how numbers are printed in log lines and cells.

#include <cstdint>
#include <string>
#include <string_view>

namespace k7 {

// Optional leading blanks, an optional sign, then decimal digits within the signed 32-bit
// range, or hexadecimal digits after "$", "x" or "0x" (up to 32 bits, taken as signed).
// Anything else, the empty text and trailing blanks included, throws PlatformError
// "'<text>' は整数ではありません".
std::int32_t StrToInt(std::string_view text);

// Optional blanks, an optional sign, digits with an optional decimal point and fraction, an
// optional exponent, optional blanks. Anything else throws PlatformError
// "'<text>' は浮動小数点数ではありません". A value beyond the double range parses to ±infinity.
double StrToFloat(std::string_view text);

// At most 15 significant digits, no trailing zeros, no point for whole values; exponent form
// ("1E-5", "1.5E16") below 0.0001 or with more than 15 integer digits.
std::string FormatFloat(double value);

// The message pattern with its one "%s" replaced by `text`.
std::string FillPattern(std::string_view pattern, std::string_view text);

}  // namespace k7
