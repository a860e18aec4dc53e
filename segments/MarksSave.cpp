/*
 * Saves the segment table either through SaveListFile or, for the other formats, by building the
 * whole text in memory and writing it through an AtomicOutputFile. The text is formatted, or
 * refused, before the output is opened, so a refusal touches no file at the path.
 */
#include "segments/MarksSave.h"

#include <cerrno>
#include <filesystem>

#include "core/AtomicOutputFile.h"
#include "core/FileHandle.h"
#include "core/Messages.h"
#include "core/SystemReason.h"
#include "core/Toolkit.h"
#include "segments/ListFile.h"
#include "segments/MarksOutput.h"

namespace k7 {

void SaveMarksFile(Toolkit& toolkit, const std::string& path, MarksFormat format) {
  // Held so that the output is refused where it would replace the recording the marks are of.
  const FileHandle source = FileHandle::OpenRegularForReading(toolkit.OpenDialogFileName());
  if (format == MarksFormat::List) {
    SaveListFile(toolkit, path, &source);
    return;
  }
  Log(toolkit, path);
  const MarksOutput output = FormatMarksOutput(
      SegmentTableRows(toolkit), format, std::filesystem::path(toolkit.OpenDialogFileName()).filename().string());
  if (!output.Refusal.empty()) {
    ShowError(toolkit, output.Refusal, msg::kErrorTitle);
    return;
  }
  // Reached only with a text to write: when every row has length 0 the label output is refused
  // above, and its LeftOut lines go unlogged.
  for (const std::string& line : output.LeftOut) Log(toolkit, line);
  AtomicOutputFile file(path, {.mayReplace = true, .permission = OutputPermission::KeepExisting, .source = &source});
  if (!file.valid()) {
    ShowError(toolkit, std::string(msg::kCannotWriteOutput) + "\n" + file.OpenFailureLine(), msg::kErrorTitle);
    return;
  }
  file.Write(output.Text.data(), output.Text.size());
  if (file.Commit() != AtomicOutputFile::CommitResult::Done) {
    ShowError(toolkit, WithSystemReason(msg::kCannotWriteOutput, path, file.error()), msg::kErrorTitle);
  }
}

}  // namespace k7
