// A source's markers as rows: the titles are the table's UTF-8 whatever code page the
// recorder wrote its labels in.
#include <gtest/gtest.h>

#include <string>

#include "segments/MarkerRows.h"

namespace k7 {
namespace {

TEST(MarkerRows, LabelsBecomeUtf8Titles) {
  struct Case {
    const char* name;
    std::string label;
    std::string title;
  };
  for (const Case& c : {Case{"ASCII", "verse", "verse"}, Case{"UTF-8", "caf\xC3\xA9", "caf\xC3\xA9"},
                        Case{"Shift-JIS", "\x83\x65\x83\x58\x83\x67", "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"},
                        Case{"Latin-1", "caf\xE9", "caf\xC3\xA9"}, Case{"none", "", ""}}) {
    const std::vector<Mark> marks = MarksOfMarkers({{1, 48000, 0, c.label, ""}}, 48000).Marks;
    ASSERT_EQ(marks.size(), 1u) << c.name;
    EXPECT_EQ(marks[0].Title, c.title) << c.name;
    EXPECT_EQ(marks[0].StartMs, 1000) << c.name;
  }
}

}  // namespace
}  // namespace k7
