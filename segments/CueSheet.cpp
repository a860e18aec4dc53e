#include "segments/CueSheet.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>

#include "core/ControlCharacters.h"
#include "segments/TextEncoding.h"
#include "segments/TitleCharacters.h"

namespace k7 {
namespace {

constexpr std::int64_t kMsPerSecond = 1000;
// What the tracks' tags may hold in all: each track carries a copy of the sheet's.
constexpr std::size_t kLargestTags = 16 << 20;

struct Track {
  int Line = 0;
  std::string Title;
  RowTags Tags;  // the sheet's, then the track's own
  std::optional<std::int64_t> IndexFrames;    // INDEX 01
  std::optional<std::int32_t> ExactStartMs;  // REM MS
  std::optional<std::int32_t> ExactEndMs;
};

std::string Upper(std::string_view word) {
  std::string upper(word);
  // The unsigned char parameter matters: toupper is undefined for the negative values that UTF-8
  // bytes can have in a signed char.
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  return upper;
}

// Cuts the first blank-separated word off `rest`.
std::string_view TakeWord(std::string_view& rest) {
  rest = TrimBlanks(rest);
  const std::size_t end = rest.find_first_of(" \t");
  const std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : TrimBlanks(rest.substr(end));
  return word;
}

// A quoted value runs to the last quote of the line, so a title may hold quotes of its own.
std::string Unquoted(std::string_view value) {
  value = TrimBlanks(value);
  if (!value.starts_with('"')) return std::string(value);
  value.remove_prefix(1);
  const std::size_t close = value.rfind('"');
  // Without a closing quote rfind gives npos, and the whole remainder is kept.
  return std::string(value.substr(0, close));
}

template <typename Number>
std::optional<Number> SignedNumber(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "12x" is refused by the end check.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

template <typename Number>
std::optional<Number> WholeNumber(std::string_view text) {
  const std::optional<Number> value = SignedNumber<Number>(text);
  if (!value || *value < 0) return std::nullopt;
  return value;
}

// The last frame whose millisecond still lies in the 32-bit range: CueFramesToMs(frame) stays at
// most 2^31 - 1 while frame × 2000 + 75 < 150 × 2^31.
constexpr std::int64_t kLastIndexFrame =
    (2 * kCueFramesPerSecond * (std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) - kCueFramesPerSecond - 1) /
    (2 * kMsPerSecond);
// (150 × 2^31 - 76) / 2000 is 322122547124 / 2000, cut down to 161061273.
static_assert(kLastIndexFrame == 161061273);

// "mm:ss:ff" with seconds below 60 and frames below 75; minutes may pass 99.
std::optional<std::int64_t> ParseIndexTime(std::string_view text) {
  const std::size_t first = text.find(':');
  const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto minutes = WholeNumber<std::int64_t>(text.substr(0, first));
  const auto seconds = WholeNumber<std::int64_t>(text.substr(first + 1, second - first - 1));
  const auto frames = WholeNumber<std::int64_t>(text.substr(second + 1));
  // The cap on minutes keeps the frame count far inside 64 bits; "01:02:03" becomes 62 × 75 + 3 =
  // 4653.
  if (!minutes || !seconds || !frames || *minutes > 1000000 || *seconds >= 60 || *frames >= kCueFramesPerSecond) {
    return std::nullopt;
  }
  return (*minutes * 60 + *seconds) * kCueFramesPerSecond + *frames;
}

std::size_t TagBytes(const RowTags& tags) {
  return tags.Performer.size() + tags.Date.size() + tags.Album.size() + tags.Artist.size() + tags.AlbumDate.size();
}

// `tagBytes` counts the tags of the tracks closed so far.
std::optional<MarksError> CloseTrack(const std::optional<Track>& track, std::vector<Mark>& marks, std::size_t& tagBytes) {
  if (!track) return std::nullopt;
  if (!track->IndexFrames) return MarksError{track->Line, "a TRACK without INDEX 01"};
  if (marks.size() == kMostMarks) return MarksError{track->Line, MostMarksPassed()};
  tagBytes += TagBytes(track->Tags);
  if (tagBytes > kLargestTags) return MarksError{track->Line, "tags of more than 16 MiB in all, the sheet's counted in every track"};
  RowTags tags = track->Tags;
  tags.TitledTrack = !track->Title.empty();
  if (track->ExactStartMs && CueIndexFrame(*track->ExactStartMs) == *track->IndexFrames) {
    marks.push_back({*track->ExactStartMs, track->ExactEndMs, track->Title, track->Line, std::move(tags)});
    return std::nullopt;
  }
  const std::int64_t startMs = CueFramesToMs(*track->IndexFrames);
  if (startMs > std::numeric_limits<std::int32_t>::max()) return MarksError{track->Line, "a time past the longest source"};
  marks.push_back({static_cast<std::int32_t>(startMs), std::nullopt, track->Title, track->Line, std::move(tags)});
  return std::nullopt;
}

std::string FrameTime(std::int64_t frames) {
  char text[48];
  const std::int64_t seconds = frames / kCueFramesPerSecond;
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60), static_cast<long long>(frames % kCueFramesPerSecond));
  return text;
}

}  // namespace

std::int64_t CueIndexFrame(std::int32_t ms) { return std::clamp<std::int64_t>(MsToCueFrames(ms), 0, kLastIndexFrame); }

bool CanNameInFileLine(std::string_view name) {
  return name.find('"') == std::string_view::npos && !HoldsControlCharacter(name) && IsWellFormedUtf8(name);
}

ParsedMarks ParseCueSheet(std::string_view text) {
  ParsedMarks parsed;
  std::optional<Track> track;
  RowTags sheet;  // what every track inherits: the fields before the first TRACK
  bool fileSeen = false;
  int number = 0;
  std::size_t tagBytes = 0;
  auto refuse = [&](std::string reason) {
    parsed.Error = MarksError{number, std::move(reason)};
    return parsed;
  };
  for (std::string_view line : SplitLines(text)) {
    ++number;
    std::string_view rest = line;
    const std::string keyword = Upper(TakeWord(rest));
    // A REM's own keyword: "REM MS", "REM DATE".
    const std::string remark = keyword == "REM" ? Upper(TakeWord(rest)) : std::string();
    if (keyword == "FILE") {
      if (fileSeen) return refuse("a second FILE line");
      fileSeen = true;
    } else if (keyword == "TRACK") {
      if (auto error = CloseTrack(track, parsed.Marks, tagBytes)) {
        parsed.Error = error;
        return parsed;
      }
      track = Track{number, {}, sheet, {}, {}, {}};
    } else if (keyword == "TITLE") {
      (track ? track->Title : sheet.Album) = Unquoted(rest);
    } else if (keyword == "PERFORMER") {
      (track ? track->Tags.Performer : sheet.Artist) = Unquoted(rest);
    } else if (keyword == "INDEX" && track) {
      const auto index = WholeNumber<int>(TakeWord(rest));
      const auto frames = ParseIndexTime(TakeWord(rest));
      if (!index || !frames) return refuse("an INDEX that is not a number and mm:ss:ff");
      if (*index == 1) track->IndexFrames = frames;
    } else if (remark == "DATE") {
      (track ? track->Tags.Date : sheet.AlbumDate) = Unquoted(rest);
    } else if (remark == "MS" && track) {
      const auto start = SignedNumber<std::int32_t>(TakeWord(rest));
      const auto end = SignedNumber<std::int32_t>(TakeWord(rest));
      if (!start || !end) return refuse("a REM MS that is not two whole numbers of milliseconds");
      track->ExactStartMs = start;
      track->ExactEndMs = end;
    }
  }
  if (auto error = CloseTrack(track, parsed.Marks, tagBytes)) parsed.Error = error;
  if (!parsed.Error && parsed.Marks.empty()) parsed.Error = MarksError{0, std::string(kNoTrack)};
  return parsed;
}

std::string FormatCueSheet(const std::vector<MarkRow>& rows, const std::string& soundFileName) {
  std::string text;
  // A REM's value goes bare, as sheets write dates, unless it would not read back so: one that
  // a quote begins, or that blanks begin or end.
  const auto field = [&text](std::string_view indent, std::string_view keyword, const std::string& value) {
    if (value.empty()) return;
    const bool bare = keyword.starts_with("REM") && !value.starts_with('"') && TrimBlanks(value) == value;
    text += std::string(indent) + std::string(keyword) + (bare ? " " + value : " \"" + value + "\"") + "\n";
  };
  const RowTags sheet = rows.empty() ? RowTags{} : rows.front().Tags;
  field("", "REM DATE", sheet.AlbumDate);
  field("", "PERFORMER", sheet.Artist);
  field("", "TITLE", sheet.Album);
  text += "FILE \"" + soundFileName + "\" WAVE\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const MarkRow& row = rows[i];
    std::string number = std::to_string(i + 1);
    if (i + 1 < 10) number.insert(number.begin(), '0');
    text += "  TRACK " + number + " AUDIO\n";
    // A sheet's track without a title of its own reads back with its index as title: such a
    // row still holding that title is written without one, so that it reads back untitled.
    if (row.Tags.TitledTrack || row.Tags.empty() || row.Title != std::to_string(i)) {
      text += "    TITLE \"" + row.Title + "\"\n";
    }
    field("    ", "PERFORMER", row.Tags.Performer);
    field("    ", "REM DATE", row.Tags.Date);
    text += "    REM MS " + std::to_string(row.StartMs) + " " + std::to_string(row.EndMs) + "\n";
    // A start typed before the source cannot be an index, nor one past the last frame that
    // reads back within 32 bits; the nearest index that can be stands there.
    text += "    INDEX 01 " + FrameTime(CueIndexFrame(row.StartMs)) + "\n";
  }
  return text;
}

}  // namespace k7
