#pragma once
// Marks that come from other tools (label files, CUE sheets) on their way into and out of the
// segment table. Times are whole milliseconds from the start of the source.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/RowTags.h"

namespace k7 {

// One label or track as its file gives it.
struct Mark {
  std::int32_t StartMs = 0;
  // The end, or nothing for a cut point: its row ends at the next cut point after it (of two at
  // one time, the first ends where it starts), or at the source's end.
  std::optional<std::int32_t> EndMs;
  std::string Title;  // UTF-8; may hold blanks and tabs
  int Line = 0;       // where the file gives it, from 1
  RowTags Tags{};     // what a CUE sheet gives its track besides the title
};

// One row of the segment table: [StartMs, EndMs) and its title.
struct MarkRow {
  std::int32_t StartMs = 0;
  std::int32_t EndMs = 0;
  std::string Title;
  // The number the table's number column shows for the row, which messages name it by; 0 for a
  // row that has none (from a file, or a cell that is no number): it is named by its place.
  std::int32_t Number = 0;
  RowTags Tags{};
  bool operator==(const MarkRow&) const = default;
};

// Why a file was refused, and the line (from 1) that shows it.
struct MarksError {
  int Line = 0;
  std::string Reason;
};

struct ParsedMarks {
  std::vector<Mark> Marks;
  std::optional<MarksError> Error;  // when set, Marks is incomplete and must not be used
};

struct ResolvedRows {
  std::vector<MarkRow> Rows;
  std::optional<MarksError> Error;
};

// The rows of `marks` in file order, cut points ended as Mark says. More marks than `capacity`
// rows refuse the whole file, naming the line of the first mark that does not fit.
ResolvedRows ResolveMarks(const std::vector<Mark>& marks, std::int32_t sourceEndMs, int capacity);

// Whether `text` is decimal seconds: digits with at most one decimal point, not the point alone.
bool IsDecimalSeconds(std::string_view text);
// Decimal seconds ("12.3456") as milliseconds rounded to the nearest, halves up; nothing for
// any other text, a negative time or one past the 32-bit millisecond range.
std::optional<std::int32_t> SecondsToMs(std::string_view text);
// Milliseconds as seconds with six decimals ("12.346000"), as audio editors write them.
std::string MsToSeconds(std::int32_t ms);

// Whole lines of a text without their line ends (LF, CR LF or a lone CR); no line after a
// final line end. The lines are found as they are walked, so that a file of millions of short
// lines holds no list of them. The text must outlive the walk.
class TextLines {
 public:
  class Iterator {
   public:
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    explicit Iterator(std::string_view rest);
    std::string_view operator*() const { return line_; }
    Iterator& operator++();
    bool operator==(const Iterator& other) const { return done_ == other.done_ && (done_ || rest_.data() == other.rest_.data()); }

   private:
    std::string_view rest_;  // from the current line's start
    std::string_view line_;
    bool done_ = true;
  };
  explicit TextLines(std::string_view text) : text_(text) {}
  Iterator begin() const { return Iterator(text_); }
  Iterator end() const { return {}; }

 private:
  std::string_view text_;
};
TextLines SplitLines(std::string_view text);

// The most marks a file gives the table. Without a bound a 64 MiB file of two-byte lines would
// fill tens of millions of rows, gigabytes of them; this many take a few hundred MiB.
inline constexpr std::size_t kMostMarks = 2000000;
// Why a parse refuses the mark past kMostMarks.
std::string MostMarksPassed();
// The text without blanks and tabs at either end.
std::string_view TrimBlanks(std::string_view text);

}  // namespace k7
