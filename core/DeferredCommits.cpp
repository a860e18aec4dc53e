#include "core/DeferredCommits.h"

#include <sys/statvfs.h>

#include <filesystem>
#include <utility>

#include "core/OutputCommit.h"

namespace k7 {
namespace {

// Room kept beyond an output's own bytes for what the file system adds (its extent blocks).
constexpr std::uint64_t kRoomSlack = 1 << 20;

// Whether the file system holding `path` has `bytes` free and the slack; true where it cannot
// say, the write itself then telling.
bool HasRoom(const std::string& path, std::uint64_t bytes) {
  std::filesystem::path directory = std::filesystem::path(path).parent_path();
  if (directory.empty()) directory = ".";
  struct statvfs room {};
  if (::statvfs(directory.c_str(), &room) != 0) return true;
  return static_cast<std::uint64_t>(room.f_bavail) * room.f_frsize >= bytes + kRoomSlack;
}

}  // namespace

void DeferredCommits::Add(std::unique_ptr<AtomicOutputFile> output, std::string path, std::string name) {
  output->StartWriteBack();
  pending_.push_back({std::move(output), std::move(path), std::move(name)});
}

bool DeferredCommits::MakeRoom(const std::string& path, std::uint64_t bytes, Toolkit& toolkit) {
  if (pending_.empty() || (pending_.size() < kMostWaiting && HasRoom(path, bytes))) return true;
  CommitPending(toolkit);
  return !outcome_.failedWrite;
}

DeferredCommits::Outcome DeferredCommits::CommitAll(Toolkit& toolkit) {
  CommitPending(toolkit);
  return std::exchange(outcome_, Outcome{});
}

void DeferredCommits::CommitPending(Toolkit& toolkit) {
  std::vector<Pending> pending = std::move(pending_);
  pending_.clear();
  // Every flush before the first rename: the disk writes them all at once, and a power cut
  // before the renames leaves every old file as it was.
  for (Pending& entry : pending) entry.output->Flush();
  for (Pending& entry : pending) {
    const AtomicOutputFile::CommitResult result = CommitOrShowError(*entry.output, entry.path, toolkit);
    if (result == AtomicOutputFile::CommitResult::Done) continue;
    outcome_.everyOneCommitted = false;
    if (result == AtomicOutputFile::CommitResult::WriteFailed) {
      // The later outputs go with `pending`, as a run stopped at this file would never have
      // written them.
      outcome_.failedWrite = entry.name;
      break;
    }
  }
}

}  // namespace k7
