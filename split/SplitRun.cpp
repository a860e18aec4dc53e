#include "split/SplitRun.h"

#include <cerrno>
#include <filesystem>

#include "core/FileHandle.h"
#include "core/Messages.h"
#include "core/OutputCommit.h"
#include "core/Numbers.h"
#include "core/SystemReason.h"
#include "core/Toolkit.h"
#include "core/WaveHeader.h"
#include "core/WorkProgress.h"
#include "segments/SegmentTable.h"
#include "segments/TitleCharacters.h"
#include "split/SegmentWriter.h"
#include "split/SplitPlan.h"

namespace k7 {
namespace {

// The split button is hidden while the run lasts, however it ends.
class HiddenWhileRunning {
 public:
  explicit HiddenWhileRunning(Toolkit& toolkit) : toolkit_(toolkit) { toolkit_.SetVisible(Control::Split, false); }
  ~HiddenWhileRunning() { toolkit_.SetVisible(Control::Split, true); }
  HiddenWhileRunning(const HiddenWhileRunning&) = delete;
  HiddenWhileRunning& operator=(const HiddenWhileRunning&) = delete;

 private:
  Toolkit& toolkit_;
};

enum class RowOutcome { Written, NotWritten, StopRun };

// How a row is named where it is refused or passed over: its number as the table's number
// column, the list file and the save boxes count it (from 1), and its title, escaped so that no
// control character reaches the log or a terminal.
std::string RowName(int row, const std::string& title) {
  return "row " + std::to_string(row + 1) + " \"" + EscapeControlCharacters(title) + "\"";
}

RowOutcome WriteRow(int row, SplitState state, Toolkit& toolkit, FileHandle& source, const SplitOptions& options,
                    WorkProgress* progress) {
  toolkit.ClearPane(Pane::Status);
  toolkit.AppendLine(Pane::Status, "+Now Writing...");
  toolkit.AppendLine(Pane::Status, std::to_string(row));
  const SegmentRange range{StrToInt(toolkit.CellText(kStartColumn, row)),
                           StrToInt(toolkit.CellText(kEndColumn, row))};
  const std::string title = toolkit.CellText(kTitleColumn, row);
  const std::optional<std::string> path = SegmentPath(toolkit.ShownDirectory(), title);
  if (!path) {
    ShowError(toolkit, std::string(msg::kSegmentCannotOpen) + "\n" + RowName(row, title) +
                           ": the title cannot name a file in the output directory",
              msg::kJapaneseErrorTitle);
    return RowOutcome::NotWritten;
  }
  if (KeepsExistingFile(toolkit, *path, state.ExtendedMode)) {
    ShowError(toolkit, std::string(msg::kOutputExists) + "\n" + RowName(row, title) + ": " + EscapeControlCharacters(*path),
              msg::kJapaneseErrorTitle);
    return RowOutcome::NotWritten;
  }
  const int written = WriteSegment(range, *path, source, options, state, toolkit, progress, RowName(row, title));
  if (written == 0) return RowOutcome::Written;
  if (StopRequested(progress)) {
    Log(toolkit, CancelledWhileWriting(*path));
    return RowOutcome::StopRun;
  }
  if (written == kSegmentWriteFailed) {
    // What filled the disk fills it for the next row as well.
    Log(toolkit, "+Stopped at " + RowName(row, title) + ": it could not be written, and no later row is");
    return RowOutcome::StopRun;
  }
  if (written == kSegmentReadFailed) {
    Log(toolkit, "+Stopped at " + RowName(row, title) + ": the source could not be read, and no later row is");
    return RowOutcome::StopRun;
  }
  if (const std::optional<std::string> refusal = RangeRefusal(range, state.Header)) {
    Log(toolkit, "+Skipped " + RowName(row, title) + ": " + *refusal);
  }
  return RowOutcome::NotWritten;
}

}  // namespace

std::optional<std::string> SegmentPath(const std::string& directory, const std::string& title) {
  if (title.empty() || title == "." || title == ".." || title.find('/') != std::string::npos ||
      HoldsControlCharacter(title)) {
    return std::nullopt;
  }
  return (std::filesystem::path(directory) / (title + ".wav")).string();
}

bool RunSplit(SplitState state, Toolkit& toolkit, const SplitOptions& options, WorkProgress* progress) {
  HiddenWhileRunning hidden(toolkit);
  Log(toolkit, "+File Open");
  // Segments are sought in the source: only a regular file can be, and a FIFO would hold the run
  // in its open, where no cancel reaches it.
  FileHandle source = FileHandle::OpenRegularForReading(toolkit.OpenDialogFileName());
  if (!source.valid()) {
    ShowError(toolkit, WithSystemReason(msg::kCannotOpenOutput, toolkit.OpenDialogFileName(), errno),
              msg::kJapaneseErrorTitle);
    return false;
  }
  if (!ParseWaveHeader(source, state.Header, toolkit, {msg::kCannotOpenOutput, msg::kJapaneseErrorTitle})) return false;
  state.DataStart = state.Header.DataOffset;
  Log(toolkit, "data start point = " + std::to_string(state.DataStart));
  if (progress != nullptr) progress->Begin(PlannedSplitBytes(toolkit, state.Header));

  bool everyRowWritten = true;
  for (int row = 0; row < toolkit.RowCount() && !toolkit.CellText(kEndColumn, row).empty(); ++row) {
    if (toolkit.CellText(kFlagColumn, row) != "WRITE") continue;
    if (StopRequested(progress)) {
      Log(toolkit, CancelledBeforeRow(row + 1));
      return false;
    }
    const RowOutcome outcome = WriteRow(row, state, toolkit, source, options, progress);
    if (outcome == RowOutcome::StopRun) return false;
    everyRowWritten = everyRowWritten && outcome == RowOutcome::Written;
  }
  return everyRowWritten;
}

}  // namespace k7
