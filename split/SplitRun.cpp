#include "split/SplitRun.h"

#include <filesystem>

#include "core/EditorState.h"
#include "core/FileHandle.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Toolkit.h"
#include "core/WorkProgress.h"
#include "segments/TitleCharacters.h"
#include "split/SegmentWriter.h"
#include "split/SplitPlan.h"

namespace k7 {
namespace {

// Button6 is hidden while the run lasts, however it ends.
class HiddenWhileRunning {
 public:
  explicit HiddenWhileRunning(Toolkit& toolkit) : toolkit_(toolkit) { toolkit_.SetVisible("Button6", false); }
  ~HiddenWhileRunning() { toolkit_.SetVisible("Button6", true); }
  HiddenWhileRunning(const HiddenWhileRunning&) = delete;
  HiddenWhileRunning& operator=(const HiddenWhileRunning&) = delete;

 private:
  Toolkit& toolkit_;
};

// False when the user stopped the run while the row's file was being written.
bool WriteRow(int row, EditorState& state, Toolkit& toolkit, FileHandle& source, const SplitOptions& options,
              WorkProgress* progress) {
  toolkit.ClearPane(Pane::Status);
  toolkit.AppendLine(Pane::Status, "+Now Writing...");
  toolkit.AppendLine(Pane::Status, std::to_string(row));
  const SegmentRange range{StrToInt(toolkit.CellText(kStartColumn, row)),
                           StrToInt(toolkit.CellText(kEndColumn, row))};
  const std::optional<std::string> path =
      SegmentPath(toolkit.ShownDirectory(), toolkit.CellText(kTitleColumn, row));
  if (!path) {
    ShowError(toolkit, msg::kSegmentCannotOpen, msg::kJapaneseErrorTitle);
    return true;
  }
  if (toolkit.FileExists(*path) && !state.ExtendedMode) {
    ShowError(toolkit, msg::kOutputExists, msg::kJapaneseErrorTitle);
    return true;
  }
  if (WriteSegment(range, *path, source, options, state, toolkit, progress) != 0 && StopRequested(progress)) {
    Log(toolkit, CancelledWhileWriting(*path));
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> SegmentPath(const std::string& directory, const std::string& title) {
  if (title.empty() || title == "." || title == ".." || title.find('/') != std::string::npos ||
      HoldsControlCharacter(title)) {
    return std::nullopt;
  }
  return (std::filesystem::path(directory) / (title + ".wav")).string();
}

void RunSplit(EditorState& state, Toolkit& toolkit, const SplitOptions& options, WorkProgress* progress) {
  HiddenWhileRunning hidden(toolkit);
  Log(toolkit, "+File Open");
  // Segments are sought in the source: only a regular file can be, and a FIFO would hold the run
  // in its open, where no cancel reaches it.
  FileHandle source = FileHandle::OpenRegularForReading(toolkit.OpenDialogFileName());
  if (!source.valid()) {
    ShowError(toolkit, msg::kCannotOpenOutput, msg::kJapaneseErrorTitle);
    return;
  }
  if (!ParseWaveHeader(source, state.Header, toolkit)) return;
  state.DataStart = source.Tell();
  Log(toolkit, "data start point = " + std::to_string(state.DataStart));
  if (progress != nullptr) progress->Begin(PlannedSplitBytes(toolkit, state.Header));

  for (int row = 0; row < toolkit.RowCount() && !toolkit.CellText(kEndColumn, row).empty(); ++row) {
    if (toolkit.CellText(kFlagColumn, row) != "WRITE") continue;
    if (StopRequested(progress)) {
      Log(toolkit, CancelledBeforeRow(row));
      return;
    }
    if (!WriteRow(row, state, toolkit, source, options, progress)) return;
  }
}

}  // namespace k7
