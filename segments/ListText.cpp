#include "segments/ListText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <utility>

#include "segments/TextEncoding.h"

namespace k7 {
namespace {

constexpr std::size_t kMaxLineBytes = 65536;

// How far the lines after a full table are counted: a source of endless lines (a FIFO) ends
// the count there rather than holding the load.
constexpr int kCountedLinesPastTable = 1 << 20;

// The text's lines, read in blocks; LF, CR LF and a lone CR end a line. A line longer than
// kMaxLineBytes is reported as too long, and reading ends there, so that no source (a device,
// a line without end) grows memory or runs on.
class LineReader {
 public:
  struct Line {
    std::string bytes;
    bool tooLong = false;
  };

  explicit LineReader(const ReadBlock& read) : read_(read) {}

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
    const ssize_t n = read_(buffer_.data(), buffer_.size());
    if (n <= 0) return false;
    next_ = 0;
    end_ = static_cast<std::size_t>(n);
    return true;
  }

  const ReadBlock& read_;
  std::array<char, 65536> buffer_{};
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  bool afterCarriageReturn_ = false;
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

// The five fields of one line, or nothing when the line holds anything else or a field that
// does not read in `encoding`.
std::optional<ListRow> ParseRow(std::string_view line, TextEncoding encoding) {
  // A line of the other encoding (a file edited in two editors) would read as the wrong text.
  if (LineEncodingProblem(line, encoding)) return std::nullopt;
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
  int Number;  // from 1, counting every line of the text
  LineReader::Line Line;
};

struct TableLines {
  std::vector<NumberedLine> Lines;
  bool ByteOrderMark = false;  // the text began with UTF-8's, now removed
  int LinesPastTable = 0;
  bool MoreLinesPastTable = false;
  // The line at which reading stopped after kCountedLinesPastTable blank lines in a row (an
  // endless stream of line ends), or 0.
  int EndlessBlanksAt = 0;
};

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

// The lines that can fill the table: up to `rows` lines holding text, or fewer when the text
// ends or a line is too long (that one is the last).
TableLines ReadTableLines(LineReader& reader, int rows) {
  TableLines table;
  std::vector<NumberedLine>& lines = table.Lines;
  int number = 0;
  int blanksInARow = 0;
  while (static_cast<int>(lines.size()) < rows) {
    if (blanksInARow == kCountedLinesPastTable) {
      table.EndlessBlanksAt = number + 1;
      return table;
    }
    std::optional<LineReader::Line> line = reader.Next();
    if (!line) break;
    if (++number == 1 && line->bytes.starts_with(kUtf8ByteOrderMark)) {
      line->bytes.erase(0, kUtf8ByteOrderMark.size());
      table.ByteOrderMark = true;
    }
    if (!line->tooLong && Tokens(line->bytes).empty()) {
      ++blanksInARow;
      continue;
    }
    blanksInARow = 0;
    const bool last = line->tooLong;
    lines.push_back({number, std::move(*line)});
    if (last) break;
  }
  if (static_cast<int>(lines.size()) == rows && (lines.empty() || !lines.back().Line.tooLong)) {
    CountLinesPastTable(reader, table);
  }
  return table;
}

}  // namespace

ParsedList ParseListBlocks(const ReadBlock& read, int capacity) {
  LineReader reader(read);
  const TableLines table = ReadTableLines(reader, capacity);
  std::string text;
  for (const NumberedLine& line : table.Lines) text += line.Line.bytes + "\n";
  const TextEncoding encoding = table.ByteOrderMark ? TextEncoding::Utf8 : DetectTextEncoding(text);

  ParsedList parsed;
  for (const NumberedLine& line : table.Lines) {
    std::optional<ListRow> row = line.Line.tooLong ? std::nullopt : ParseRow(line.Line.bytes, encoding);
    if (!row) {
      parsed.BadLine = line.Number;
      return parsed;
    }
    parsed.Rows.push_back(std::move(*row));
  }
  // No list file holds a million blank lines in a row: what does is refused where it stopped.
  parsed.BadLine = table.EndlessBlanksAt;
  parsed.LinesPastTable = table.LinesPastTable;
  parsed.MoreLinesPastTable = table.MoreLinesPastTable;
  return parsed;
}

ParsedList ParseListFile(std::string_view bytes, int capacity) {
  return ParseListBlocks(
      [&bytes](char* buffer, std::size_t size) {
        const std::size_t n = std::min(size, bytes.size());
        std::copy_n(bytes.data(), n, buffer);
        bytes.remove_prefix(n);
        return static_cast<ssize_t>(n);
      },
      capacity);
}

}  // namespace k7
