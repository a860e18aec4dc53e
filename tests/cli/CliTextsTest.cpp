// The texts the command-line program makes of its own: the progress line and the English line
// after a Japanese box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/EnglishBoxLine.h"
#include "app/TerminalProgress.h"
#include "core/Messages.h"

namespace k7 {
namespace {

constexpr std::int64_t kMiB = 1 << 20;

TEST(ProgressText, SaysThePercentTheBytesAndTheTimeLeftOnceThereIsARate) {
  struct Case {
    std::int64_t done, total;
    double elapsed;
    const char* text;
  };
  for (const Case& c : {Case{0, -1, 0.0, "writing row 1"},
                        Case{0, 10 * kMiB, 0.0, "writing row 1: 0% 0 B of 10.0 MiB"},
                        Case{kMiB / 20, 10 * kMiB, 0.5, "writing row 1: 0% 51.2 KiB of 10.0 MiB"},
                        Case{kMiB / 20, 10 * kMiB, 1.0, "writing row 1: 0% 51.2 KiB of 10.0 MiB, 3:19 left"},
                        Case{5 * kMiB, 10 * kMiB, 2.0, "writing row 1: 50% 5.0 MiB of 10.0 MiB, 0:02 left"},
                        Case{kMiB, 10 * kMiB, 400.0, "writing row 1: 10% 1.0 MiB of 10.0 MiB, 1:00:00 left"},
                        Case{10 * kMiB, 10 * kMiB, 3.0, "writing row 1: 100% 10.0 MiB of 10.0 MiB"},
                        Case{0, 0, 0.0, "writing row 1: 100% 0 B of 0 B"},
                        Case{3 * (std::int64_t{1} << 30), 6 * (std::int64_t{1} << 30), 3.0,
                             "writing row 1: 50% 3.0 GiB of 6.0 GiB, 0:03 left"}}) {
    EXPECT_EQ(FitProgressLine("writing row 1", ProgressCounts(c.done, c.total, c.elapsed), 0), c.text);
  }
}

// A line wider than the terminal would wrap, and "\r" then rewrites only its last row: the label
// gives way from its start so that the counts stay whole, then the counts from their end.
TEST(ProgressText, FitsTheTerminalWidth) {
  // The locale of a bare container, which reads no UTF-8; the line takes it when first drawn.
  const char* const previous = std::getenv("LC_ALL");
  const std::string saved = previous != nullptr ? previous : "";
  ::setenv("LC_ALL", "C", 1);
  struct Case {
    const char* label;
    const char* counts;
    int columns;
    const char* line;
  };
  for (const Case& c : {Case{"writing j.wav", "50% 5.0 MiB of 10.0 MiB", 80, "writing j.wav: 50% 5.0 MiB of 10.0 MiB"},
                        Case{"writing j.wav", "50% 5.0 MiB of 10.0 MiB", 0, "writing j.wav: 50% 5.0 MiB of 10.0 MiB"},
                        Case{"writing /a/long/path/j.wav", "50% 5.0 MiB of 10.0 MiB", 40,
                             ".../path/j.wav: 50% 5.0 MiB of 10.0 MiB"},
                        Case{"writing /a/long/path/j.wav", "50% 5.0 MiB of 10.0 MiB", 20, "50% 5.0 MiB of 10.0"},
                        Case{"writing /a/long/path/j.wav", "", 12, "...th/j.wav"},
                        Case{"writing a\nb.wav", "1% 1 B of 100 B", 80, "writing a?b.wav: 1% 1 B of 100 B"},
                        // UTF-8 the locale cannot read: never cut inside a character, each counted
                        // as two columns; a stray byte is shown as "?".
                        Case{"writing \u65e5\u672c\u8a9e.wav", "", 12, "...\u672c\u8a9e.wav"},
                        Case{"writing \xff.wav", "", 80, "writing ?.wav"}}) {
    const std::string line = FitProgressLine(c.label, c.counts, c.columns);
    EXPECT_EQ(line, c.line) << c.columns;
  }
  if (previous != nullptr) {
    ::setenv("LC_ALL", saved.c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
}

TEST(EnglishBoxLine, FollowsEachJapaneseBoxAndNoOther) {
  struct Case {
    std::string text, title;
    std::optional<std::string> english;
  };
  for (const Case& c :
       {Case{std::string(msg::kOutputExists), std::string(msg::kJapaneseErrorTitle),
             "Error: The file already exists. Delete it or choose another file name."},
        Case{std::string(msg::kCannotOpenOutput), std::string(msg::kJapaneseErrorTitle),
             "Error: The output file cannot be opened."},
        // A platform error as the guard shows it: no title, the text filled and a full stop added.
        Case{"'12a' は整数ではありません.", "", "Error: '12a' is not a whole number."},
        Case{"'' は浮動小数点数ではありません", "", "Error: '' is not a floating-point number"},
        Case{"'は' は整数ではありません", "", "Error: 'は' is not a whole number"},
        Case{std::string(msg::kCannotOpenWave), std::string(msg::kErrorTitle), std::nullopt},
        Case{"既にファイルが存在します。", std::string(msg::kJapaneseErrorTitle), std::nullopt},
        Case{"は整数ではありません", "", std::nullopt}}) {
    EXPECT_EQ(EnglishBoxLine(c.text, c.title), c.english) << c.text;
  }
}

}  // namespace
}  // namespace k7
