#include "segments/Marks.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

namespace k7 {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits before and after the decimal point; nothing of `fraction` when there is no point.
struct SecondsParts {
  std::string_view whole;
  std::string_view fraction;
};

SecondsParts SplitAtPoint(std::string_view text) {
  const std::size_t point = text.find('.');
  return {text.substr(0, point), point == std::string_view::npos ? std::string_view() : text.substr(point + 1)};
}

// The ends of the cut points, by their index in `marks`: the next cut point in time, so an
// unsorted file still cuts the source into consecutive pieces. Of points at one time the later
// in the file is next, so the earlier gets a length of 0 rather than both the whole piece. The
// last ends at the source's end. Sorted once, so that a file of a million labels resolves as
// fast as it reads.
std::vector<std::int32_t> CutPointEnds(const std::vector<Mark>& marks, std::int32_t sourceEndMs) {
  std::vector<std::pair<std::int32_t, std::size_t>> points;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (!marks[i].EndMs) points.emplace_back(marks[i].StartMs, i);
  }
  std::sort(points.begin(), points.end());
  std::vector<std::int32_t> ends(marks.size(), sourceEndMs);
  for (std::size_t k = 0; k + 1 < points.size(); ++k) ends[points[k].second] = points[k + 1].first;
  return ends;
}

}  // namespace

ResolvedRows ResolveMarks(const std::vector<Mark>& marks, std::int32_t sourceEndMs, int capacity) {
  if (marks.size() > static_cast<std::size_t>(std::max(capacity, 0))) {
    return {{}, MarksError{marks[static_cast<std::size_t>(capacity)].Line,
                           "more rows than the table's " + std::to_string(capacity)}};
  }
  const std::vector<std::int32_t> cutPointEnds = CutPointEnds(marks, sourceEndMs);
  ResolvedRows resolved;
  resolved.Rows.reserve(marks.size());
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const Mark& mark = marks[i];
    resolved.Rows.push_back({mark.StartMs, mark.EndMs ? *mark.EndMs : cutPointEnds[i], mark.Title, 0, mark.Tags});
  }
  return resolved;
}

bool IsDecimalSeconds(std::string_view text) {
  const auto [whole, fraction] = SplitAtPoint(text);
  return !(whole.empty() && fraction.empty()) && std::all_of(whole.begin(), whole.end(), IsDigit) &&
         std::all_of(fraction.begin(), fraction.end(), IsDigit);
}

std::optional<std::int32_t> SecondsToMs(std::string_view text) {
  if (!IsDecimalSeconds(text)) return std::nullopt;
  const auto [whole, fraction] = SplitAtPoint(text);
  std::int64_t ms = 0;
  for (char c : whole) {
    ms = ms * 10 + (c - '0');
    if (ms > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  }
  ms *= 1000;
  // Three decimals are milliseconds; the fourth rounds them, halves up.
  for (std::size_t i = 0, scale = 100; i < 3; ++i, scale /= 10) {
    if (i < fraction.size()) ms += static_cast<std::int64_t>(fraction[i] - '0') * static_cast<std::int64_t>(scale);
  }
  if (fraction.size() > 3 && fraction[3] >= '5') ++ms;
  if (ms > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(ms);
}

std::string MsToSeconds(std::int32_t ms) {
  const std::int64_t magnitude = ms < 0 ? -static_cast<std::int64_t>(ms) : ms;
  char text[32];
  std::snprintf(text, sizeof text, "%s%lld.%03lld000", ms < 0 ? "-" : "", static_cast<long long>(magnitude / 1000),
                static_cast<long long>(magnitude % 1000));
  return text;
}

TextLines::Iterator::Iterator(std::string_view rest) : rest_(rest), done_(rest.empty()) {
  if (!done_) line_ = rest_.substr(0, rest_.find_first_of("\r\n"));
}

TextLines::Iterator& TextLines::Iterator::operator++() {
  const std::size_t end = line_.size();
  if (end == rest_.size()) {
    done_ = true;
    return *this;
  }
  // CR LF is one line end; a CR alone (old Mac files) or an LF alone is one as well.
  const std::size_t endLength = rest_.compare(end, 2, "\r\n") == 0 ? 2 : 1;
  *this = Iterator(rest_.substr(end + endLength));
  return *this;
}

TextLines SplitLines(std::string_view text) { return TextLines(text); }

std::string MostMarksPassed() { return "more than " + std::to_string(kMostMarks) + " rows, the most a table takes"; }

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace k7
