// The ID3v2.4 tag of a set of INFO tags: a text that is not UTF-8 goes as ISO-8859-1, the one
// other encoding a frame can name, so that the tag stays well formed.
#include <gtest/gtest.h>

#include <string>

#include "core/Id3Tag.h"

namespace k7 {
namespace {

TEST(Id3Tag, ATextThatIsNotUtf8GoesAsLatin1) {
  struct Case {
    const char* name;
    std::string text;
    std::uint8_t encoding;  // 3 UTF-8, 0 ISO-8859-1
  };
  for (const Case& c : {Case{"ASCII", "Field Band", 3}, Case{"UTF-8", "Caf\xC3\xA9", 3},
                        Case{"Latin-1, as INFO tags are often written", "Caf\xE9", 0},
                        Case{"Shift-JIS", "\x83\x65\x83\x58\x83\x67", 0}}) {
    const std::vector<std::uint8_t> tag = EncodeId3Tag({{{'I', 'A', 'R', 'T'}, c.text}});
    ASSERT_EQ(tag.size(), 10u + 10u + 1u + c.text.size()) << c.name;
    EXPECT_EQ(std::string(tag.begin() + 10, tag.begin() + 14), "TPE1") << c.name;
    EXPECT_EQ(tag[20], c.encoding) << c.name;
    EXPECT_EQ(std::string(tag.begin() + 21, tag.end()), c.text) << c.name;
  }
}

}  // namespace
}  // namespace k7
