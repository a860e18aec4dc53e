#include "segments/ListFile.h"

#include <cerrno>
#include <optional>
#include <string_view>

#include "core/AtomicOutputFile.h"
#include "core/FileHandle.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/PlatformError.h"
#include "core/SystemReason.h"
#include "core/Toolkit.h"
#include "segments/Cp932.h"
#include "segments/ListText.h"
#include "segments/SegmentTable.h"
#include "segments/TitleCharacters.h"

namespace k7 {
namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr const char* kNullWord = "(null)";
constexpr const char* kNoTitle = "NO_TITLE ";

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

std::string ListFilePath(const Toolkit& toolkit) { return ListFilePathOf(toolkit.OpenDialogFileName()); }

std::string ListFilePathOf(const std::string& sourcePath) { return sourcePath + ".txt"; }

void SaveSourceListFile(Toolkit& toolkit) { SaveSourceListFile(toolkit, toolkit.OpenDialogFileName()); }

void SaveSourceListFile(Toolkit& toolkit, const std::string& sourcePath) {
  SaveListFile(toolkit, ListFilePathOf(sourcePath));
}

void OpenSourceListFile(std::int32_t& markRow, Toolkit& toolkit) { LoadListFile(markRow, toolkit, ListFilePath(toolkit)); }

bool RefusedPastListFile(Toolkit& toolkit, int rows) {
  if (rows <= kListFileRows) return false;
  const std::string count = std::to_string(rows);
  ShowError(toolkit, FillPattern(msg::kListRowsPastFile, count) + "\n" + FillPattern(msg::kListRowsPointer, count),
            msg::kErrorTitle);
  return true;
}

void SaveListFile(Toolkit& toolkit, const std::string& path, const FileHandle* source) {
  int rows = 0;
  while (rows < toolkit.RowCount() && !toolkit.CellText(kEndColumn, rows).empty()) ++rows;
  if (RefusedPastListFile(toolkit, rows)) return;
  AtomicOutputFile file(path, {.mayReplace = true, .permission = OutputPermission::KeepExisting, .source = source});
  if (!file.valid()) {
    ShowError(toolkit, std::string(msg::kCannotOpenList) + "\n" + file.OpenFailureLine(), msg::kErrorTitle);
    return;
  }
  Log(toolkit, path);

  std::string content;
  try {
    for (int row = 0; row < toolkit.RowCount() && !toolkit.CellText(kEndColumn, row).empty(); ++row) {
      const RowLineResult line = RowLine(toolkit, row);
      if (!line.Refusal.empty()) {
        ShowError(toolkit, FillPattern(line.Refusal, TableRowNumber(toolkit, row)), msg::kErrorTitle);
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

void FillListRows(std::int32_t& markRow, Toolkit& toolkit, const ParsedList& list) {
  // A list refused on one of its lines is no table: no row of it is loaded.
  if (list.BadLine != 0) {
    ShowError(toolkit, FillPattern(msg::kListLineUnreadable, std::to_string(list.BadLine)), msg::kErrorTitle);
    return;
  }
  FillSegmentRows(markRow, toolkit, list.Rows);
  if (list.LinesPastTable > 0) {
    const std::string count = std::to_string(list.LinesPastTable);
    ShowError(toolkit, FillPattern(msg::kListLinesPastTable, list.MoreLinesPastTable ? "more than " + count : count),
              msg::kErrorTitle);
  }
}

// Read as its rows need it, with no limit on its size: a FIFO, or lines past a full table, are
// read no further than ParseListBlocks asks.
void LoadListFile(std::int32_t& markRow, Toolkit& toolkit, const std::string& path) {
  FileHandle file = FileHandle::OpenForReading(path);
  if (!file.valid()) {
    ShowError(toolkit, WithSystemReason(msg::kCannotOpenList, path, errno), msg::kErrorTitle);
    return;
  }
  Log(toolkit, path);
  const ParsedList list =
      ParseListBlocks([&file](char* buffer, std::size_t size) { return file.Read(buffer, size); }, toolkit.RowCount());
  if (file.readError() != 0) {
    // Part of a file is not the user's table: nothing of it is loaded.
    ShowError(toolkit, WithSystemReason(msg::kListFileUnreadable, path, file.readError()), msg::kErrorTitle);
    return;
  }
  FillListRows(markRow, toolkit, list);
}

}  // namespace k7
