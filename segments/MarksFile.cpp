#include "segments/MarksFile.h"


#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <limits>
#include <optional>
#include <utility>

#include "core/FileHandle.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/SystemReason.h"
#include "core/Toolkit.h"
#include "core/WaveHeader.h"
#include "segments/CueSheet.h"
#include "segments/LabelFile.h"
#include "segments/ListFile.h"
#include "segments/ListText.h"
#include "segments/MarkerRows.h"
#include "segments/MarksText.h"
#include "segments/SegmentTable.h"
#include "segments/TitleCharacters.h"

namespace k7 {
namespace {

// A hundred labels take a few kilobytes; anything near this is not a marks file for the
// window's table. The command line's table takes any number of rows up to kMostMarks, which
// the parse refuses past before holding more.
constexpr std::size_t kMarksFileLimit = 1 << 20;
constexpr std::size_t kGrowingTableMarksFileLimit = 64 << 20;

// IsCueLine raises only the file's letters to upper case, so an entry with a lower-case letter
// here would match nothing.
constexpr std::string_view kCueKeywords[] = {"FILE",      "TRACK", "REM",        "TITLE", "PERFORMER",
                                             "SONGWRITER", "CATALOG", "CDTEXTFILE", "INDEX", "FLAGS"};

// from_chars takes no leading plus, so a sign is removed first. The number must also reach the end
// of the text: "-12" passes, while "12a", "1.5", a lone sign and a value past 64 bits do not.
bool IsWholeNumber(std::string_view text) {
  if (text.starts_with('+') || text.starts_with('-')) text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Trimming after each field makes a run of blanks one separator, and the loop stops at five
// fields, so a title may hold further words. "3 WRITE 0 1500 My song" gives 3, WRITE, 0, 1500 and
// My, which passes; the second field is not tested.
bool IsListLine(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::string_view rest = TrimBlanks(line); !rest.empty() && fields.size() < 5;) {
    const std::size_t end = rest.find(' ');
    fields.push_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : TrimBlanks(rest.substr(end));
  }
  return fields.size() == 5 && IsWholeNumber(fields[0]) && IsWholeNumber(fields[2]) && IsWholeNumber(fields[3]);
}

// The four-iterator equal compares lengths too, so "file" matches FILE but "FILES" does not. The
// cast keeps toupper defined for bytes from 0x80 up, which may be negative as char.
bool IsCueLine(std::string_view line) {
  std::string_view word = TrimBlanks(line);
  word = word.substr(0, word.find(' '));
  return std::any_of(std::begin(kCueKeywords), std::end(kCueKeywords), [word](std::string_view keyword) {
    return std::equal(word.begin(), word.end(), keyword.begin(), keyword.end(),
                      [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
  });
}

// What a read of `file` is to hold: its size, when it has one, up to one byte past `limit`.
// Held once from the start, the bytes are never copied from a buffer half their size as they
// grow; a FIFO or a device has no size and grows from nothing.
std::size_t ExpectedMarksBytes(const FileHandle& file, std::size_t limit) {
  const std::optional<std::int64_t> size = file.RegularFileSize();
  if (!size || *size <= 0) return 0;
  return std::min(static_cast<std::size_t>(*size), limit + 1);
}

// The whole file, or nothing when it cannot be read or is past the limit (a box says which).
std::optional<std::string> ReadMarksBytes(Toolkit& toolkit, const std::string& path) {
  FileHandle file = FileHandle::OpenForReading(path);
  if (!file.valid()) {
    ShowError(toolkit, WithSystemReason(msg::kCannotOpenList, path, errno), msg::kErrorTitle);
    return std::nullopt;
  }
  const bool growingTable = toolkit.RowLimit() > toolkit.RowCount();
  const std::size_t limit = growingTable ? kGrowingTableMarksFileLimit : kMarksFileLimit;
  std::string bytes;
  bytes.reserve(ExpectedMarksBytes(file, limit));
  std::array<char, 65536> block{};
  ssize_t n = 0;
  while ((n = file.Read(block.data(), block.size())) > 0) {
    bytes.append(block.data(), static_cast<std::size_t>(n));
    if (bytes.size() > limit) {
      ShowError(toolkit, growingTable ? msg::kMarksFileTooLargeForRows : msg::kMarksFileTooLarge, msg::kErrorTitle);
      return std::nullopt;
    }
  }
  if (n < 0) {
    // A failed read is no end of file: what came before it is not the whole file.
    ShowError(toolkit, WithSystemReason(msg::kMarksFileUnreadable, path, file.readError()), msg::kErrorTitle);
    return std::nullopt;
  }
  return bytes;
}

// Expects Labels or Cue: a List would be parsed as labels, so both LoadMarksFile overloads divert
// it beforehand.
ParsedMarks ParseMarks(std::string_view bytes, MarksFormat format) {
  const DecodedText text = DecodeMarksText(bytes);
  if (text.Error) return {{}, text.Error};
  return format == MarksFormat::Cue ? ParseCueSheet(text.Utf8) : ParseLabels(text.Utf8);
}

// A line's refusal names the line, then the file on a second line (the command line's log is
// muted where it prints marks); a refusal of the file as a whole (line 0) names the file.
// `lastLine`, when given, ends the box.
void ShowRefusal(Toolkit& toolkit, const MarksError& error, const std::string& path, const std::string& lastLine = {}) {
  const std::string after = lastLine.empty() ? std::string() : "\n" + lastLine;
  if (error.Line == 0) {
    ShowError(toolkit, FillPattern(msg::kMarksFileRefused, EscapeControlCharacters(path) + ": " + error.Reason) + after,
              msg::kErrorTitle);
    return;
  }
  ShowError(toolkit,
            FillPattern(msg::kMarksLineRefused, std::to_string(error.Line) + ": " + error.Reason) + "\n" +
                EscapeControlCharacters(path) + after,
            msg::kErrorTitle);
}

std::string_view SplitOptionOf(MarksFormat format) { return format == MarksFormat::Cue ? "--cue FILE" : "--labels FILE"; }

// Labels' or tracks' rows as the table holds them: numbered from 1, "WRITE" unless they are of
// length 0 (a row ending before it starts stays "WRITE", so that the split names it and fails,
// as it does for the same row of a list file), and titled by their index from 0 when the file
// gives no title.
// The marks are taken, so that only one copy of a long file's titles is held at a time.
std::vector<ListRow> TableRows(std::vector<MarkRow> marks) {
  std::vector<ListRow> rows;
  rows.reserve(marks.size());
  for (std::size_t i = 0; i < marks.size(); ++i) {
    MarkRow& mark = marks[i];
    rows.push_back({static_cast<std::int32_t>(i + 1), mark.StartMs != mark.EndMs ? "WRITE" : "ignore", mark.StartMs,
                    mark.EndMs, mark.Title.empty() ? std::to_string(i) : std::move(mark.Title), std::move(mark.Tags)});
  }
  return rows;
}

bool LoadMarks(std::int32_t& markRow, const WaveHeader& header, Toolkit& toolkit, const std::string& path,
               std::string_view bytes, MarksFormat format) {
  Log(toolkit, path);
  if (format == MarksFormat::List) {
    FillListRows(markRow, toolkit, ParseListFile(bytes, toolkit.RowCount()));
    return false;
  }
  ParsedMarks parsed = ParseMarks(bytes, format);
  if (parsed.Error) {
    ShowRefusal(toolkit, *parsed.Error, path);
    return false;
  }
  return FillMarks(markRow, header, toolkit, path, std::move(parsed.Marks), SplitOptionOf(format));
}

}  // namespace

bool FillMarks(std::int32_t& markRow, const WaveHeader& header, Toolkit& toolkit, const std::string& path,
               std::vector<Mark> marks, std::string_view splitOption) {
  ResolvedRows resolved = ResolveMarks(marks, SourceEndMs(header), toolkit.RowLimit());
  const std::size_t count = marks.size();
  marks = {};
  if (resolved.Error) {
    // More rows than the table takes, which the command line's split takes whole.
    ShowRefusal(toolkit, *resolved.Error, path,
                FillPattern(FillPattern(msg::kMarksPastTable, std::to_string(count)), splitOption));
    return false;
  }
  const std::vector<ListRow> rows = TableRows(std::move(resolved.Rows));
  ResetSegmentRows(toolkit);
  FillSegmentRows(markRow, toolkit, rows);
  return true;
}

// Works on the raw bytes, before any decoding. The byte-order mark is taken off first, since it
// would otherwise stick to the first word and hide a CUE keyword. A line of tabs alone counts as
// blank and is passed over before the tab test.
MarksFormat DetectMarksFormat(std::string_view bytes) {
  for (std::string_view line : SplitLines(WithoutByteOrderMark(bytes))) {
    if (TrimBlanks(line).empty()) continue;
    if (line.find('\t') != std::string_view::npos) return MarksFormat::Labels;
    if (IsCueLine(line)) return MarksFormat::Cue;
    return IsListLine(line) ? MarksFormat::List : MarksFormat::Labels;
  }
  return MarksFormat::List;
}

std::int32_t SourceEndMs(const WaveHeader& header) {
  if (header.BlockAlign == 0 || header.SampleRate == 0) return 0;
  const auto frames = static_cast<std::int64_t>(header.DataPresent / header.BlockAlign);
  return static_cast<std::int32_t>(std::min<std::int64_t>(FrameToMsUp(frames, header.SampleRate), std::numeric_limits<std::int32_t>::max()));
}

bool LoadMarksFile(std::int32_t& markRow, const WaveHeader& header, Toolkit& toolkit, const std::string& path) {
  const std::optional<std::string> bytes = ReadMarksBytes(toolkit, path);
  if (!bytes) return false;
  return LoadMarks(markRow, header, toolkit, path, *bytes, DetectMarksFormat(*bytes));
}

bool LoadMarksFile(std::int32_t& markRow, const WaveHeader& header, Toolkit& toolkit, const std::string& path,
                   MarksFormat format) {
  if (format == MarksFormat::List) {
    LoadListFile(markRow, toolkit, path);
    return false;
  }
  if (const std::optional<std::string> bytes = ReadMarksBytes(toolkit, path)) {
    return LoadMarks(markRow, header, toolkit, path, *bytes, format);
  }
  return false;
}

bool LoadRegularMarksFile(std::int32_t& markRow, const WaveHeader& header, Toolkit& toolkit,
                          const std::string& path) {
  // Opened once for its kind and again to be read: the window's thread never waits on a FIFO
  // or a device.
  if (!FileHandle::OpenRegularForReading(path).valid()) {
    ShowError(toolkit, WithSystemReason(msg::kCannotOpenList, path, errno), msg::kErrorTitle);
    return false;
  }
  return LoadMarksFile(markRow, header, toolkit, path);
}

bool LoadMarkerRows(std::int32_t& markRow, const WaveHeader& header, Toolkit& toolkit, const std::string& sourcePath,
                    const std::vector<CuePoint>& markers) {
  Log(toolkit, MarkersSummary(markers));
  if (markers.empty()) {
    ShowError(toolkit, FillPattern(msg::kMarksFileRefused, EscapeControlCharacters(sourcePath) + ": it has no markers"),
              msg::kErrorTitle);
    return false;
  }
  ParsedMarks parsed = MarksOfMarkers(markers, header.SampleRate);
  if (parsed.Error) {
    ShowRefusal(toolkit, *parsed.Error, sourcePath);
    return false;
  }
  return FillMarks(markRow, header, toolkit, sourcePath, std::move(parsed.Marks), "--markers SOURCE");
}

bool OpenMarksFile(std::int32_t& markRow, const WaveHeader& header, Toolkit& toolkit) {
  return OpenMarksFile(markRow, header, toolkit, toolkit.OpenDialogFileName());
}

bool OpenMarksFile(std::int32_t& markRow, const WaveHeader& header, Toolkit& toolkit, const std::string& sourcePath) {
  return LoadRegularMarksFile(markRow, header, toolkit, ListFilePathOf(sourcePath));
}

std::vector<MarkRow> SegmentTableRows(const Toolkit& toolkit) {
  std::vector<MarkRow> rows;
  for (int row = 0; row < toolkit.RowCount() && !toolkit.CellText(kEndColumn, row).empty(); ++row) {
    const std::string number = toolkit.CellText(kNumberColumn, row);
    std::int32_t shown = 0;
    std::from_chars(number.data(), number.data() + number.size(), shown);
    rows.push_back({StrToInt(toolkit.CellText(kStartColumn, row)), StrToInt(toolkit.CellText(kEndColumn, row)),
                    toolkit.CellText(kTitleColumn, row), shown, toolkit.RowTagsOf(row)});
  }
  return rows;
}

}  // namespace k7
