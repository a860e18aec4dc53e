/*
 * Checks how ExpandNameTemplate fills a pattern from one track's fields, what it makes of escapes
 * and unknown letters, and how wide it writes the number.
 */
#include <gtest/gtest.h>

#include "split/NameTemplate.h"

namespace k7 {
namespace {

TEST(NameTemplate, FieldsAndEscapes) {
  const NameFields fields{.Track = 7, .TrackCount = 150, .Title = "Allegro", .Performer = "Quartet", .SourceName = "side A"};
  struct Case {
    const char* pattern;
    const char* name;
  };
  for (const Case& c : {Case{"%n %t", "007 Allegro"}, Case{"%s - %n - %a", "side A - 007 - Quartet"},
                        Case{"100%% %t", "100% Allegro"}, Case{"%x%t%", "%xAllegro%"}, Case{"", ""}}) {
    EXPECT_EQ(ExpandNameTemplate(c.pattern, fields), c.name) << c.pattern;
  }
  NameFields few;
  few.TrackCount = 9;
  few.Track = 3;
  // The width follows TrackCount: 150 gives 007 above, 9 gives a bare 3.
  EXPECT_EQ(ExpandNameTemplate("%n", few), "3");
  few.Track = 12;
  EXPECT_EQ(ExpandNameTemplate("%n", few), "12");  // never cut
}

}  // namespace
}  // namespace k7
