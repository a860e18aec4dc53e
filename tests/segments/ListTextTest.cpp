#include <gtest/gtest.h>

#include <utility>

#include <algorithm>
#include <limits>
#include <ostream>

#include "segments/ListText.h"

namespace k7 {

void PrintTo(const ParsedList& list, std::ostream* out) {
  for (const ListRow& row : list.Rows) {
    *out << "[" << row.Number << " " << row.Flag << " " << row.StartMs << " " << row.EndMs << " " << row.Title << "] ";
  }
  *out << "bad line " << list.BadLine << ", past the table " << list.LinesPastTable
       << (list.MoreLinesPastTable ? " and more" : "");
}

namespace {

struct ParseCase {
  const char* name;
  std::string text;
  int capacity;
  ParsedList parsed;
};

class ListTextParses : public testing::TestWithParam<ParseCase> {};

TEST_P(ListTextParses, IntoRowsAndCounts) { EXPECT_EQ(ParseListFile(GetParam().text, GetParam().capacity), GetParam().parsed); }

std::string Repeated(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

constexpr int kCounted = 1 << 20;

INSTANTIATE_TEST_SUITE_P(
    ListText, ListTextParses,
    testing::Values(
        // The five fields.
        ParseCase{"signedNumbers", "7 WRITE -5 +10 a\n", 100, {{{7, "WRITE", -5, 10, "a"}}}},
        ParseCase{"the32BitRange", "-2147483648 x 2147483647 0 t\n", 100,
                  {{{std::numeric_limits<std::int32_t>::min(), "x", std::numeric_limits<std::int32_t>::max(), 0, "t"}}}},
        ParseCase{"pastThe32BitRange", "1 WRITE 0 2147483648 t\n", 100, {{}, 1}},
        ParseCase{"aSignAlone", "+ WRITE 0 10 t\n", 100, {{}, 1}},
        ParseCase{"tabsAndFormFeedsSeparateToo", "1\tWRITE\v0\f10  t \n", 100, {{{1, "WRITE", 0, 10, "t"}}}},
        ParseCase{"fourFields", "1 WRITE 0 10\n", 100, {{}, 1}},
        // A bad line keeps the rows before it and leaves the lines past the table uncounted.
        ParseCase{"badLastRowOfAFullTable", "1 a 0 10 t\n2 b 0\n3 c 0 10 u\n", 2, {{{1, "a", 0, 10, "t"}}, 2}},
        // Encodings: the lines that can become rows decide.
        ParseCase{"linesPastTheTableDoNotDecideTheEncoding", "1 WRITE 0 10 イントロ\n\x83\x43\n", 1,
                  {{{1, "WRITE", 0, 10, "イントロ"}}, 0, 1}},
        ParseCase{"shiftJisFlag", "1 \x83\x43 0 10 t\n", 100, {{{1, "イ", 0, 10, "t"}}}},
        // "ﾅｶ" in Shift-JIS reads as U+0176 in UTF-8, which the mark chooses; the Shift-JIS line
        // after it is then refused.
        ParseCase{"byteOrderMarkHoldsToUtf8", "\xEF\xBB\xBF" "1 WRITE 0 10 \xC5\xB6\n2 WRITE 0 10 \x83\x43\n", 100,
                  {{{1, "WRITE", 0, 10, "\xC5\xB6"}}, 2}},
        ParseCase{"byteOrderMarkOnlyOpensTheText", "1 a 0 10 t\n\xEF\xBB\xBF" "2 b 0 10 u\n", 100,
                  {{{1, "a", 0, 10, "t"}}, 2}},
        // Line ends: LF then CR is two of them, so a blank line lies between.
        ParseCase{"lfThenCrEndTwoLines", "1 a 0 10 t\n\rx\n", 100, {{{1, "a", 0, 10, "t"}}, 3}},
        ParseCase{"crLfThenCr", "1 a 0 10 t\r\n\r2 b 0 10 u\r\r\nx", 100,
                  {{{1, "a", 0, 10, "t"}, {2, "b", 0, 10, "u"}}, 5}},
        // Past a full table: lines holding text are counted, whatever they hold.
        ParseCase{"pastTableCounted", "1 a 0 10 t\n\n2 b 0 10 u\nbad\n\n  \nx y\n", 2,
                  {{{1, "a", 0, 10, "t"}, {2, "b", 0, 10, "u"}}, 0, 2}},
        ParseCase{"pastTableCountEndsAtALongLine", "1 a 0 10 t\nx\n" + std::string(65537, 'y') + "\nz\n", 1,
                  {{{1, "a", 0, 10, "t"}}, 0, 2}},
        ParseCase{"pastTableCountEndsAfter2To20Lines", "1 a 0 10 t\n" + Repeated("x\n", kCounted + 1), 1,
                  {{{1, "a", 0, 10, "t"}}, 0, kCounted, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// A source that never ends (a device, a FIFO whose writer never stops) is read only as far as
// a line is allowed to run.
TEST(ListText, AnEndlessLineEndsTheReading) {
  std::size_t given = 0;
  const ParsedList parsed = ParseListBlocks(
      [&given](char* buffer, std::size_t size) {
        std::fill_n(buffer, size, 'x');
        given += size;
        return static_cast<ssize_t>(size);
      },
      100);
  EXPECT_EQ(parsed, (ParsedList{{}, 1}));
  EXPECT_LE(given, std::size_t{2} * 65536);
}

// Nor one of line ends alone (`yes ''` into a FIFO): the rows before them load, and the line
// where reading stopped is named.
TEST(ListText, EndlessBlankLinesEndTheReading) {
  std::size_t given = 0;
  bool first = true;
  const ParsedList parsed = ParseListBlocks(
      [&](char* buffer, std::size_t size) {
        const std::string row = "1 WRITE 0 100 a\n";
        if (std::exchange(first, false)) {
          std::copy(row.begin(), row.end(), buffer);
          given += row.size();
          return static_cast<ssize_t>(row.size());
        }
        std::fill_n(buffer, size, '\n');
        given += size;
        return static_cast<ssize_t>(size);
      },
      100);
  EXPECT_EQ(parsed, (ParsedList{{{1, "WRITE", 0, 100, "a"}}, 2 + (1 << 20)}));
  EXPECT_LE(given, std::size_t{4} << 20);
}

}  // namespace
}  // namespace k7
