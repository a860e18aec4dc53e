/*
 * Converts label text to marks and table rows back to label text. Parsing cuts start and end off
 * each line, keeps the remainder as title, and stops at the first line it refuses; marks read
 * earlier stay in the result, so Error decides whether they count.
 */
#include "segments/LabelFile.h"

namespace k7 {
namespace {

// Cuts the first field off `rest` at its separator. A run of blanks is one separator; a tab
// is exactly one, so the text after the second keeps its own leading blanks and tabs.
std::string_view TakeField(std::string_view& rest, char separator) {
  const std::size_t end = rest.find(separator);
  const std::string_view field = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  if (separator == ' ') rest = TrimBlanks(rest);
  return TrimBlanks(field);
}

}  // namespace

ParsedMarks ParseLabels(std::string_view text) {
  ParsedMarks parsed;
  int number = 0;
  for (std::string_view line : SplitLines(text)) {
    ++number;
    if (TrimBlanks(line).empty() || line.starts_with('\\')) continue;
    // Checked only when another label turns up, so exactly kMostMarks labels still pass.
    if (parsed.Marks.size() == kMostMarks) {
      parsed.Error = MarksError{number, MostMarksPassed()};
      return parsed;
    }
    // One tab anywhere makes tabs the only separator; without one, "1 2 a b" gives start 1, end 2
    // and title "a b".
    const char separator = line.find('\t') != std::string_view::npos ? '\t' : ' ';
    std::string_view rest = separator == '\t' ? line : TrimBlanks(line);
    const std::string_view startText = TakeField(rest, separator);
    const std::string_view endText = TakeField(rest, separator);
    const auto start = SecondsToMs(startText);
    // A missing end repeats the start, which makes the label a point below.
    const auto end = endText.empty() ? start : SecondsToMs(endText);
    if (!start || !end) {
      const bool written = IsDecimalSeconds(startText) && (endText.empty() || IsDecimalSeconds(endText));
      parsed.Error = MarksError{number, written ? "a time is past 2147483.647 seconds, the longest a row holds"
                                                : "a time is not seconds with a decimal point"};
      return parsed;
    }
    // Equality is tested on the converted milliseconds, not on the text.
    parsed.Marks.push_back({*start, *start == *end ? std::nullopt : end, std::string(rest), number});
  }
  if (parsed.Marks.empty()) parsed.Error = MarksError{0, std::string(kNoLabel)};
  return parsed;
}

std::string FormatLabels(const std::vector<MarkRow>& rows) {
  std::string text;
  for (const MarkRow& row : rows) {
    text += MsToSeconds(row.StartMs) + "\t" + MsToSeconds(row.EndMs) + "\t" + row.Title + "\n";
  }
  return text;
}

}  // namespace k7
