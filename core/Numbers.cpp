/*
 * Turns the text of cells and edits into numbers and numbers back into text, by the same rules
 * under any locale. Both parsers walk the text themselves and throw with the whole text quoted at
 * the first misfit, so no partly read value gets out. StrToInt builds its value digit by digit,
 * while StrToFloat only checks the shape and leaves the conversion to strtod_l. FormatFloat goes
 * the other way, laying out the digits and exponent that std::to_chars yields.
 */
#include "core/Numbers.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "core/Messages.h"
#include "core/PlatformError.h"

namespace k7 {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

[[noreturn]] void ThrowNotInteger(std::string_view text) {
  throw PlatformError(FillPattern(msg::kNotAnInteger, text));
}

[[noreturn]] void ThrowNotFloat(std::string_view text) {
  throw PlatformError(FillPattern(msg::kNotAFloat, text));
}

std::size_t SkipBlanks(std::string_view text, std::size_t i) {
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

// Length of a hexadecimal prefix at i ("$", "x", "0x"), or 0.
std::size_t HexPrefixLength(std::string_view text, std::size_t i) {
  // `i` may equal the size, which gives an empty rest; beyond it substr would throw.
  const std::string_view rest = text.substr(i);
  if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) return 1;
  if (rest.starts_with("0x") || rest.starts_with("0X")) return 2;
  return 0;
}

}  // namespace

std::int32_t StrToInt(std::string_view text) {
  std::size_t i = SkipBlanks(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  const std::size_t prefix = HexPrefixLength(text, i);
  const std::uint64_t base = prefix > 0 ? 16 : 10;
  // Decimal text reaches one further below zero: "-2147483648" passes, "2147483648" does not.
  // Hexadecimal has one limit for both signs.
  const std::uint64_t limit = prefix > 0 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  i += prefix;
  // Refuses the empty text, a lone sign and a bare "$", which the loop would turn into 0.
  if (i == text.size()) ThrowNotInteger(text);

  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = base == 16 ? HexValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
    if (digit < 0) ThrowNotInteger(text);
    magnitude = magnitude * base + static_cast<std::uint64_t>(digit);
    // Checked after each digit, so the 64-bit product cannot wrap however long the text is.
    if (magnitude > limit) ThrowNotInteger(text);
  }
  // Hexadecimal text names the 32 bits themselves, as "$FFFFFFFF" is -1.
  const auto bits = static_cast<std::uint32_t>(negative ? 0 - magnitude : magnitude);
  // For "-5" the low 32 bits of 0 - 5 are 0xFFFFFFFB, which read as signed give -5.
  return static_cast<std::int32_t>(bits);
}

double StrToFloat(std::string_view text) {
  std::size_t i = SkipBlanks(text, 0);
  const std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) ++digits;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && IsDigit(text[i]); ++i) ++digits;
  }
  // Digits on both sides of the point count together: ".5" and "5." pass, "." does not.
  if (digits == 0) ThrowNotFloat(text);
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) ++exponentDigits;
    if (exponentDigits == 0) ThrowNotFloat(text);
  }
  const std::size_t end = i;
  if (SkipBlanks(text, end) != text.size()) ThrowNotFloat(text);

  // The program runs under the user's locale (Qt sets it); the text always uses a point.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  // The copy ends in the null that strtod_l needs and a view may lack.
  const std::string number(text.substr(start, end - start));
  return strtod_l(number.c_str(), nullptr, cLocale);
}

std::string FormatFloat(double value) {
  // Negative zero equals 0.0 too, so it prints without a sign.
  if (value == 0.0 || std::isnan(value)) return std::isnan(value) ? "NAN" : "0";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";

  // 15 significant digits as d.dddddddddddddde±x, locale-independent.
  char buffer[64];
  // One digit before the point and 14 after make the 15; the longest result is far shorter than
  // the buffer.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::scientific, 14);
  const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t ePos = scientific.find('e');
  const bool negative = scientific.front() == '-';
  std::string digits;
  for (char c : scientific.substr(0, ePos)) {
    if (IsDigit(c)) digits += c;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exponent = std::atoi(std::string(scientific.substr(ePos + 1)).c_str());

  std::string out = negative ? "-" : "";
  // The exponent is the one after rounding: 999999999999999.9 becomes 1.00000000000000e+15 and
  // prints as "1E15".
  if (exponent < -4 || exponent >= 15) {
    out.push_back(digits[0]);
    if (digits.size() > 1) out.append(".").append(digits, 1);
    out.append("E").append(std::to_string(exponent));
    return out;
  }
  if (exponent < 0) {
    // 0.00123 has digits "123" and exponent -3, so two zeros follow the point.
    out.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
    return out;
  }
  const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= integerDigits) {
    // 1200 has digits "12" and exponent 3: four integer digits, two of them restored zeros.
    out.append(digits).append(integerDigits - digits.size(), '0');
    return out;
  }
  // 12.5 has digits "125" and exponent 1, so the point goes after the second digit.
  out.append(digits, 0, integerDigits).append(".").append(digits, integerDigits);
  return out;
}

std::string FillPattern(std::string_view pattern, std::string_view text) {
  std::string out(pattern);
  const std::size_t at = out.find("%s");
  // Only the first "%s" is replaced, and one inside `text` stays as it is.
  if (at != std::string::npos) out.replace(at, 2, text);
  return out;
}

}  // namespace k7
