/*
 * Guards an output at both ends: a check of the path before writing, and a commit whose failure
 * becomes a message box. A file that appears between the two surfaces as TargetExists.
 */
#include "core/OutputCommit.h"

#include "core/Messages.h"
#include "core/SystemReason.h"
#include "core/Toolkit.h"

namespace k7 {

bool KeepsExistingFile(const Toolkit& toolkit, std::string_view path, bool mayReplace) {
  return toolkit.FileExists(path) && !mayReplace;
}

AtomicOutputFile::CommitResult CommitOrShowError(AtomicOutputFile& output, const std::string& path, Toolkit& toolkit) {
  const AtomicOutputFile::CommitResult result = output.Commit();
  switch (result) {
    case AtomicOutputFile::CommitResult::Done:
      break;
    case AtomicOutputFile::CommitResult::ChmodFailed:
      ShowError(toolkit, msg::kCannotChmod, msg::kErrorTitle);
      break;
    case AtomicOutputFile::CommitResult::TargetExists:
      ShowError(toolkit, msg::kOutputExists, msg::kJapaneseErrorTitle);
      break;
    case AtomicOutputFile::CommitResult::WriteFailed:
      // Only this case adds the path and the error kept by `output`.
      ShowError(toolkit, WithSystemReason(msg::kCannotWriteOutput, path, output.error()), msg::kErrorTitle);
      break;
  }
  // Failures are returned as well, already shown to the user.
  return result;
}

}  // namespace k7
