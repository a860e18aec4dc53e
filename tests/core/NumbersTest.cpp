/*
 * Pins down how text becomes an integer or a double and how a double becomes text. Each table row
 * is one test: accepted texts must give the exact value, refused ones must throw PlatformError
 * with a message that quotes the text unchanged. The two parsers keep different rules: only the
 * integer one reads hexadecimal, and only the float one takes a trailing space.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Numbers.h"
#include "core/PlatformError.h"

namespace k7 {
namespace {

struct IntCase {
  const char* text;
  std::int32_t value;
};

class StrToIntAccepts : public testing::TestWithParam<IntCase> {};

TEST_P(StrToIntAccepts, Value) { EXPECT_EQ(StrToInt(GetParam().text), GetParam().value); }

// Hexadecimal may fill all 32 bits, so $FFFFFFFF wraps to -1, while decimal 2147483648 is refused.
// The lowest value is written as -2147483647 - 1 because 2147483648 does not fit in an int.
INSTANTIATE_TEST_SUITE_P(Numbers, StrToIntAccepts,
                         testing::Values(IntCase{"0", 0}, IntCase{"12345", 12345},
                                         IntCase{"  42", 42}, IntCase{"+7", 7},
                                         IntCase{"-1500", -1500}, IntCase{"007", 7},
                                         IntCase{"2147483647", 2147483647},
                                         IntCase{"-2147483648", -2147483647 - 1},
                                         IntCase{"$1F", 31}, IntCase{"x10", 16},
                                         IntCase{"0x10", 16}, IntCase{"0XfF", 255},
                                         IntCase{"-$10", -16}, IntCase{"$FFFFFFFF", -1}));

class StrToIntRefuses : public testing::TestWithParam<const char*> {};

TEST_P(StrToIntRefuses, WithMessageNamingTheText) {
  const std::string text = GetParam();
  try {
    StrToInt(text);
    FAIL() << "accepted '" << text << "'";
  } catch (const PlatformError& error) {
    EXPECT_EQ(std::string(error.what()), "'" + text + "' は整数ではありません");
  }
}

// $100000000 needs 33 bits. A tab is not skipped as a leading space is, and full-width digits do
// not count as digits.
INSTANTIATE_TEST_SUITE_P(Numbers, StrToIntRefuses,
                         testing::Values("", " ", "abc", "12 ", "1.5", "1e3", "+", "-",
                                         "2147483648", "-2147483649", "$", "0x", "$100000000",
                                         "12a", "\t5", "１２"));

struct FloatCase {
  const char* text;
  double value;
};

class StrToFloatAccepts : public testing::TestWithParam<FloatCase> {};

// EXPECT_EQ compares doubles exactly, so 1e-5 must parse to the very double the compiler makes of
// the literal.
TEST_P(StrToFloatAccepts, Value) { EXPECT_EQ(StrToFloat(GetParam().text), GetParam().value); }

INSTANTIATE_TEST_SUITE_P(Numbers, StrToFloatAccepts,
                         testing::Values(FloatCase{"1000", 1000.0}, FloatCase{"0.0", 0.0},
                                         FloatCase{"-60", -60.0}, FloatCase{" -6.5 ", -6.5},
                                         FloatCase{"+90", 90.0}, FloatCase{"1e-5", 1e-5},
                                         FloatCase{"1.5E16", 1.5e16}, FloatCase{".5", 0.5},
                                         FloatCase{"5.", 5.0}, FloatCase{"2E+3", 2000.0}));

TEST(StrToFloat, OverflowParsesToInfinity) {
  EXPECT_EQ(StrToFloat("1e999"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(StrToFloat("-1e999"), -std::numeric_limits<double>::infinity());
}

class StrToFloatRefuses : public testing::TestWithParam<const char*> {};

TEST_P(StrToFloatRefuses, WithMessageNamingTheText) {
  const std::string text = GetParam();
  try {
    StrToFloat(text);
    FAIL() << "accepted '" << text << "'";
  } catch (const PlatformError& error) {
    EXPECT_EQ(std::string(error.what()), "'" + text + "' は浮動小数点数ではありません");
  }
}

// The word inf is refused although 1e999 parses to infinity.
INSTANTIATE_TEST_SUITE_P(Numbers, StrToFloatRefuses,
                         testing::Values("", "abc", ".", "1e", "1e+", "--1", "1,5", "inf",
                                         "nan", "0x10", "1 2", "1.2.3"));

struct FormatCase {
  double value;
  const char* text;
};

class FormatFloatPrints : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatFloatPrints, Text) { EXPECT_EQ(FormatFloat(GetParam().value), GetParam().text); }

// At most 15 significant digits are kept: 1.0 / 3 stops after fifteen threes. 123456789012345
// prints in full but 1e15 turns into 1E15; at the small end 0.0001 stays plain and 1e-5 becomes
// 1E-5. The exponent carries no plus sign.
INSTANTIATE_TEST_SUITE_P(
    Numbers, FormatFloatPrints,
    testing::Values(FormatCase{1000, "1000"}, FormatCase{0.0, "0"}, FormatCase{-60, "-60"},
                    FormatCase{-6.5, "-6.5"}, FormatCase{0.0001, "0.0001"},
                    FormatCase{1e-5, "1E-5"}, FormatCase{1.5e16, "1.5E16"},
                    FormatCase{0.1, "0.1"}, FormatCase{1.0 / 3, "0.333333333333333"},
                    FormatCase{123456789012345.0, "123456789012345"},
                    FormatCase{1e15, "1E15"}, FormatCase{-2.5e-7, "-2.5E-7"},
                    FormatCase{44.1, "44.1"}, FormatCase{0.00012345, "0.00012345"}));

}  // namespace
}  // namespace k7
