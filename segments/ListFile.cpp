#include "segments/ListFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "core/AtomicOutputFile.h"
#include "core/FileHandle.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/PlatformError.h"
#include "core/SystemReason.h"
#include "core/Toolkit.h"
#include "segments/Cp932.h"
#include "segments/SegmentTable.h"
#include "segments/TextEncoding.h"
#include "segments/TitleCharacters.h"

namespace k7 {
namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr const char* kNullWord = "(null)";
constexpr const char* kNoTitle = "NO_TITLE ";

constexpr std::size_t kMaxLineBytes = 65536;

// The file's lines, read in blocks; LF, CR LF and a lone CR end a line. A line longer than kMaxLineBytes is reported as too long,
// and reading ends there, so that no file (a device, a line without end) grows memory or runs on.
class LineReader {
 public:
  struct Line {
    std::string bytes;
    bool tooLong = false;
  };

  explicit LineReader(FileHandle& file) : file_(file) {}

  // The errno of a read that failed, which ended the lines as the file's end would; 0 when none did.
  int error() const { return error_; }

  std::optional<Line> Next() {
    Line line;
    for (;;) {
      if (next_ == end_ && !Fill()) {
        if (line.bytes.empty()) return std::nullopt;
        return line;
      }
      if (afterCarriageReturn_) {
        // The LF of a CR LF that the last line ended with.
        afterCarriageReturn_ = false;
        if (buffer_[next_] == '\n') {
          ++next_;
          continue;
        }
      }
      const char* begin = buffer_.data() + next_;
      const char* stop = buffer_.data() + end_;
      const char* newline = std::find_if(begin, stop, [](char c) { return c == '\n' || c == '\r'; });
      if (newline == stop) newline = nullptr;
      const std::size_t take = newline ? static_cast<std::size_t>(newline - begin) : end_ - next_;
      if (line.bytes.size() + take > kMaxLineBytes) {
        // Nothing after it is read: the rest of the line may never end (a device).
        line.tooLong = true;
        line.bytes.clear();
        return line;
      }
      line.bytes.append(begin, take);
      next_ += take;
      if (newline) {
        // A lone CR ends a line as well (old Mac files).
        afterCarriageReturn_ = *newline == '\r';
        ++next_;
        return line;
      }
    }
  }

 private:
  bool Fill() {
    const ssize_t n = file_.Read(buffer_.data(), buffer_.size());
    if (n < 0) error_ = errno;
    if (n <= 0) return false;
    next_ = 0;
    end_ = static_cast<std::size_t>(n);
    return true;
  }

  FileHandle& file_;
  std::array<char, 65536> buffer_{};
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  bool afterCarriageReturn_ = false;
  int error_ = 0;
};

// Blank-separated tokens of one line: single-byte blanks only, which never occur inside a
// CP932 or UTF-8 character.
std::vector<std::string_view> Tokens(std::string_view line) {
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  std::vector<std::string_view> tokens;
  for (std::size_t at = line.find_first_not_of(kBlanks); at != std::string_view::npos;
       at = line.find_first_not_of(kBlanks, at)) {
    const std::size_t stop = std::min(line.find_first_of(kBlanks, at), line.size());
    tokens.push_back(line.substr(at, stop - at));
    at = stop;
  }
  return tokens;
}

// A whole token of optional sign and decimal digits in the signed 32-bit range.
std::optional<std::int32_t> ParseNumber(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

struct ListRow {
  std::int32_t Number = 0;
  std::string Flag;
  std::int32_t Start = 0;
  std::int32_t End = 0;
  std::string Title;
};

// The five fields of one line, or nothing when the line holds anything else.
std::optional<ListRow> ParseRow(std::string_view line, TextEncoding encoding) {
  const std::vector<std::string_view> tokens = Tokens(line);
  if (tokens.size() != 5) return std::nullopt;
  const auto number = ParseNumber(tokens[0]);
  const auto flag = DecodeText(tokens[1], encoding);
  const auto start = ParseNumber(tokens[2]);
  const auto end = ParseNumber(tokens[3]);
  const auto title = DecodeText(tokens[4], encoding);
  if (!number || !flag || !start || !end || !title) return std::nullopt;
  return ListRow{*number, *flag, *start, *end, *title};
}

struct NumberedLine {
  int Number;  // from 1, counting every line of the file
  LineReader::Line Line;
};

struct TableLines {
  std::vector<NumberedLine> Lines;
  bool ByteOrderMark = false;  // the file began with UTF-8's, now removed
  int ReadError = 0;           // the errno of a read that failed; the lines are then incomplete
  int LinesPastTable = 0;      // lines holding text after a full table, which no row takes
  bool MoreLinesPastTable = false;  // counting them stopped at kCountedLinesPastTable
};

// How far the lines after a full table are counted: a source of endless lines (a FIFO) ends
// the count there rather than holding the load.
constexpr int kCountedLinesPastTable = 1 << 20;

// The lines holding text that are left once the table is full.
void CountLinesPastTable(LineReader& reader, TableLines& table) {
  for (int read = 0;; ++read) {
    if (read == kCountedLinesPastTable) {
      table.MoreLinesPastTable = true;
      return;
    }
    const std::optional<LineReader::Line> line = reader.Next();
    if (!line) return;
    if (line->tooLong || !Tokens(line->bytes).empty()) ++table.LinesPastTable;
    if (line->tooLong) return;
  }
}

// The lines that can fill the table: up to `rows` lines holding text (blank lines are passed
// over), or fewer when the file ends or a line is too long (that one is the last).
TableLines ReadTableLines(FileHandle& file, int rows) {
  LineReader reader(file);
  TableLines table;
  std::vector<NumberedLine>& lines = table.Lines;
  int number = 0;
  while (static_cast<int>(lines.size()) < rows) {
    std::optional<LineReader::Line> line = reader.Next();
    if (!line) break;
    if (++number == 1 && line->bytes.starts_with(kUtf8ByteOrderMark)) {
      line->bytes.erase(0, kUtf8ByteOrderMark.size());
      table.ByteOrderMark = true;
    }
    if (!line->tooLong && Tokens(line->bytes).empty()) continue;
    const bool last = line->tooLong;
    lines.push_back({number, std::move(*line)});
    if (last) break;
  }
  if (static_cast<int>(lines.size()) == rows && (lines.empty() || !lines.back().Line.tooLong)) {
    CountLinesPastTable(reader, table);
  }
  table.ReadError = reader.error();
  return table;
}

bool IsDirectory(const FileHandle& file) {
  struct stat info {};
  return ::fstat(file.fd(), &info) == 0 && S_ISDIR(info.st_mode);
}

// One row's line, or the box pattern saying why its flag or title cannot be stored.
struct RowLineResult {
  std::string Text;
  std::string_view Refusal;  // empty when the row can be saved
};

RowLineResult RowLine(const Toolkit& toolkit, int row) {
  const std::int32_t number = StrToInt(toolkit.CellText(kNumberColumn, row));
  const std::string flag = toolkit.CellText(kFlagColumn, row);
  const std::int32_t start = StrToInt(toolkit.CellText(kStartColumn, row));
  const std::int32_t end = StrToInt(toolkit.CellText(kEndColumn, row));
  const std::string title = toolkit.CellText(kTitleColumn, row);
  if (HoldsFieldSeparator(flag) || HoldsFieldSeparator(title)) {
    return {{}, msg::kListCellHoldsBlank};
  }
  const auto flagBytes = flag.empty() ? std::optional<std::string>(kNullWord) : Utf8ToCp932(flag);
  const auto titleBytes = title.empty() ? std::optional<std::string>(kNoTitle) : Utf8ToCp932(title);
  if (!flagBytes || !titleBytes) return {{}, msg::kListCellNotShiftJis};
  return {std::to_string(number) + " " + *flagBytes + " " + std::to_string(start) + " " + std::to_string(end) +
              " " + *titleBytes + kLineEnd,
          {}};
}

}  // namespace

std::string ListFilePath(const Toolkit& toolkit) { return toolkit.OpenDialogFileName() + ".txt"; }

void SaveSourceListFile(Toolkit& toolkit) { SaveListFile(toolkit, ListFilePath(toolkit)); }

void OpenSourceListFile(std::int32_t& markRow, Toolkit& toolkit) { LoadListFile(markRow, toolkit, ListFilePath(toolkit)); }

void SaveListFile(Toolkit& toolkit, const std::string& path) {
  AtomicOutputFile file(path, {.mayReplace = true, .permission = OutputPermission::KeepExisting});
  if (!file.valid()) {
    ShowError(toolkit, WithSystemReason(msg::kCannotOpenList, path, errno), msg::kErrorTitle);
    return;
  }
  Log(toolkit, path);

  std::string content;
  try {
    for (int row = 0; row < toolkit.RowCount() && !toolkit.CellText(kEndColumn, row).empty(); ++row) {
      const RowLineResult line = RowLine(toolkit, row);
      if (!line.Refusal.empty()) {
        ShowError(toolkit, FillPattern(line.Refusal, std::to_string(row + 1)), msg::kErrorTitle);
        return;
      }
      content += line.Text;
    }
  } catch (const PlatformError&) {
    // The rows before the one that is not a number are saved, as far as they go.
    file.Write(content.data(), content.size());
    file.Commit();
    throw;
  }
  file.Write(content.data(), content.size());
  if (file.Commit() != AtomicOutputFile::CommitResult::Done) {
    ShowError(toolkit, WithSystemReason(msg::kCannotWriteOutput, path, file.error()), msg::kErrorTitle);
  }
}

void LoadListFile(std::int32_t& markRow, Toolkit& toolkit, const std::string& path) {
  FileHandle file = FileHandle::OpenForReading(path);
  if (!file.valid() || IsDirectory(file)) {
    ShowError(toolkit, WithSystemReason(msg::kCannotOpenList, path, errno), msg::kErrorTitle);
    return;
  }
  Log(toolkit, path);

  const TableLines table = ReadTableLines(file, toolkit.RowCount());
  if (table.ReadError != 0) {
    // Part of a file is not the user's table: nothing of it is loaded.
    ShowError(toolkit, WithSystemReason(msg::kListFileUnreadable, path, table.ReadError), msg::kErrorTitle);
    return;
  }
  std::string text;
  for (const NumberedLine& line : table.Lines) text += line.Line.bytes + "\n";
  const TextEncoding encoding = table.ByteOrderMark ? TextEncoding::Utf8 : DetectTextEncoding(text);

  int row = 0;
  for (const NumberedLine& line : table.Lines) {
    // A line of the other encoding (a file edited in two editors) would read as the wrong text.
    const std::optional<ListRow> fields = line.Line.tooLong || LineEncodingProblem(line.Line.bytes, encoding)
                                              ? std::nullopt
                                              : ParseRow(line.Line.bytes, encoding);
    if (!fields) {
      ShowError(toolkit, FillPattern(msg::kListLineUnreadable, std::to_string(line.Number)), msg::kErrorTitle);
      break;
    }
    toolkit.SetCellText(kNumberColumn, row, std::to_string(fields->Number));
    toolkit.SetCellText(kFlagColumn, row, fields->Flag);
    toolkit.SetCellText(kStartColumn, row, std::to_string(fields->Start));
    toolkit.SetCellText(kEndColumn, row, std::to_string(fields->End));
    toolkit.SetCellText(kTitleColumn, row, fields->Title);
    ++row;
  }
  markRow = std::min(row, toolkit.RowCount() - 1);
  if (table.LinesPastTable > 0 && row == toolkit.RowCount()) {
    // The rows loaded stay; the box says that the file holds more than the table took.
    const std::string count = std::to_string(table.LinesPastTable);
    ShowError(toolkit, FillPattern(msg::kListLinesPastTable, table.MoreLinesPastTable ? "more than " + count : count),
              msg::kErrorTitle);
  }
}

}  // namespace k7
