#include "core/DeferredCommits.h"

#include <utility>

#include "core/OutputCommit.h"

namespace k7 {

void DeferredCommits::Add(std::unique_ptr<AtomicOutputFile> output, std::string path, std::string name) {
  output->StartWriteBack();
  pending_.push_back({std::move(output), std::move(path), std::move(name)});
}

DeferredCommits::Outcome DeferredCommits::CommitAll(Toolkit& toolkit) {
  std::vector<Pending> pending = std::move(pending_);
  pending_.clear();
  // Every flush before the first rename: the disk writes them all at once, and a power cut
  // before the renames leaves every old file as it was.
  for (Pending& entry : pending) entry.output->Flush();
  Outcome outcome;
  for (Pending& entry : pending) {
    const AtomicOutputFile::CommitResult result = CommitOrShowError(*entry.output, entry.path, toolkit);
    if (result == AtomicOutputFile::CommitResult::Done) continue;
    outcome.everyOneCommitted = false;
    if (result == AtomicOutputFile::CommitResult::WriteFailed) {
      // The later outputs go with `pending`, as a run stopped at this file would never have
      // written them.
      outcome.failedWrite = entry.name;
      break;
    }
  }
  return outcome;
}

}  // namespace k7
