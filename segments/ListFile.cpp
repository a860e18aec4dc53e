#include "segments/ListFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "core/AtomicOutputFile.h"
#include "core/EditorState.h"
#include "core/FileHandle.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/PlatformError.h"
#include "core/Toolkit.h"
#include "segments/Cp932.h"

namespace k7 {
namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr const char* kNullWord = "(null)";
constexpr const char* kNoTitle = "NO_TITLE ";

// Whitespace-separated tokens of a file, read in blocks; line ends carry no other meaning.
class TokenReader {
 public:
  explicit TokenReader(FileHandle& file) : file_(file) {}

  std::optional<std::string> Next() {
    int c = Get();
    while (c >= 0 && IsSpace(c)) c = Get();
    if (c < 0) return std::nullopt;
    std::string token;
    while (c >= 0 && !IsSpace(c)) {
      token.push_back(static_cast<char>(c));
      c = Get();
    }
    return token;
  }

 private:
  // Single-byte blanks only: a Shift-JIS trail byte is never one of these.
  static bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

  int Get() {
    if (next_ == end_) {
      const ssize_t n = file_.Read(buffer_.data(), buffer_.size());
      if (n <= 0) return -1;
      next_ = 0;
      end_ = static_cast<std::size_t>(n);
    }
    return static_cast<unsigned char>(buffer_[next_++]);
  }

  FileHandle& file_;
  std::array<char, 65536> buffer_{};
  std::size_t next_ = 0;
  std::size_t end_ = 0;
};

// A whole token of optional sign and decimal digits in the signed 32-bit range.
std::optional<std::int32_t> ParseNumber(const std::optional<std::string>& token) {
  if (!token) return std::nullopt;
  std::string_view text = *token;
  if (text.starts_with('+')) text.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::string> ParseText(const std::optional<std::string>& token) {
  return token ? Cp932ToUtf8(*token) : std::nullopt;
}

// One row's line, or nothing when its flag or title cannot be stored.
std::optional<std::string> RowLine(const Toolkit& toolkit, int row) {
  const std::int32_t number = StrToInt(toolkit.CellText(kNumberColumn, row));
  const std::string flag = toolkit.CellText(kFlagColumn, row);
  const std::int32_t start = StrToInt(toolkit.CellText(kStartColumn, row));
  const std::int32_t end = StrToInt(toolkit.CellText(kEndColumn, row));
  const std::string title = toolkit.CellText(kTitleColumn, row);
  const auto flagBytes = flag.empty() ? std::optional<std::string>(kNullWord) : Utf8ToCp932(flag);
  const auto titleBytes = title.empty() ? std::optional<std::string>(kNoTitle) : Utf8ToCp932(title);
  if (!flagBytes || !titleBytes) return std::nullopt;
  return std::to_string(number) + " " + *flagBytes + " " + std::to_string(start) + " " +
         std::to_string(end) + " " + *titleBytes + kLineEnd;
}

}  // namespace

std::string ListFilePath(const Toolkit& toolkit) { return toolkit.OpenDialogFileName() + ".txt"; }

void Button7Click(Toolkit& toolkit) { SaveListFile(toolkit, ListFilePath(toolkit)); }

void Button5Click(EditorState& state, Toolkit& toolkit) { LoadListFile(state, toolkit, ListFilePath(toolkit)); }

void SaveListFile(Toolkit& toolkit, const std::string& path) {
  AtomicOutputFile file(path, {.mayReplace = true, .permission = OutputPermission::KeepExisting});
  if (!file.valid()) {
    ShowError(toolkit, msg::kCannotOpenList, msg::kErrorTitle);
    return;
  }
  Log(toolkit, path);

  std::string content;
  try {
    for (int row = 0; row < toolkit.RowCount() && !toolkit.CellText(kEndColumn, row).empty(); ++row) {
      const std::optional<std::string> line = RowLine(toolkit, row);
      if (!line) {
        ShowError(toolkit, FillPattern(msg::kListCellNotShiftJis, std::to_string(row + 1)), msg::kErrorTitle);
        return;
      }
      content += *line;
    }
  } catch (const PlatformError&) {
    // The rows before the one that is not a number are saved, as far as they go.
    file.Write(content.data(), content.size());
    file.Commit();
    throw;
  }
  file.Write(content.data(), content.size());
  if (file.Commit() != AtomicOutputFile::CommitResult::Done) {
    ShowError(toolkit, msg::kCannotWriteOutput, msg::kErrorTitle);
  }
}

void LoadListFile(EditorState& state, Toolkit& toolkit, const std::string& path) {
  FileHandle file = FileHandle::OpenForReading(path);
  if (!file.valid()) {
    ShowError(toolkit, msg::kCannotOpenList, msg::kErrorTitle);
    return;
  }
  Log(toolkit, path);

  TokenReader tokens(file);
  int row = 0;
  while (row < toolkit.RowCount()) {
    const auto number = ParseNumber(tokens.Next());
    const auto flag = ParseText(tokens.Next());
    const auto start = ParseNumber(tokens.Next());
    const auto end = ParseNumber(tokens.Next());
    const auto title = ParseText(tokens.Next());
    if (!number || !flag || !start || !end || !title) break;
    toolkit.SetCellText(kNumberColumn, row, std::to_string(*number));
    toolkit.SetCellText(kFlagColumn, row, *flag);
    toolkit.SetCellText(kStartColumn, row, std::to_string(*start));
    toolkit.SetCellText(kEndColumn, row, std::to_string(*end));
    toolkit.SetCellText(kTitleColumn, row, *title);
    ++row;
  }
  state.MarkRow = std::min(row, toolkit.RowCount() - 1);
}

}  // namespace k7
