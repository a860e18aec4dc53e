#include "core/LatestFileWriter.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/AtomicOutputFile.h"

namespace k7 {
namespace {

// 0, or the errno of the failure.
int WriteWhole(const std::string& path, const std::string& contents) {
  std::error_code ignored;
  const std::filesystem::path directory = std::filesystem::path(path).parent_path();
  if (std::filesystem::create_directories(directory, ignored)) {
    std::filesystem::permissions(directory, std::filesystem::perms::owner_all, ignored);
  }
  // The file is ours by its name: a link standing there is replaced, never written through
  // (it would overwrite whatever it names, another source's kept table among them).
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ignored))) {
    std::filesystem::remove(path, ignored);
  }
  AtomicOutputFile file(path, {.mayReplace = true, .permission = OutputPermission::OwnerReadWrite});
  if (!file.valid()) return file.error() != 0 ? file.error() : EIO;
  file.Write(contents.data(), contents.size());
  if (file.Commit() == AtomicOutputFile::CommitResult::Done) return 0;
  return file.error() != 0 ? file.error() : EIO;
}

// Only a file or a link of ours is removed: a directory standing at the name is not.
int RemoveFile(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  if (!std::filesystem::exists(status)) return 0;
  if (std::filesystem::is_directory(status)) return EISDIR;
  std::filesystem::remove(path, error);
  return error ? error.value() : 0;
}

}  // namespace

LatestFileWriter::LatestFileWriter() : thread_([this] { Run(); }) {}

LatestFileWriter::~LatestFileWriter() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void LatestFileWriter::Write(const std::string& path, std::string contents) { Hand(path, std::move(contents)); }

void LatestFileWriter::Remove(const std::string& path) { Hand(path, std::nullopt); }

void LatestFileWriter::Hand(const std::string& path, std::optional<std::string> contents) {
  {
    const std::lock_guard lock(mutex_);
    // Replacing an earlier one with others after it would write this path out of its turn.
    if (!pending_.empty() && pending_.back().first == path) {
      pending_.back().second = std::move(contents);
    } else {
      pending_.emplace_back(path, std::move(contents));
    }
  }
  wake_.notify_one();
}

void LatestFileWriter::Flush() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return (pending_.empty() || held_) && !writing_; });
}

void LatestFileWriter::Retry() {
  {
    const std::lock_guard lock(mutex_);
    held_ = false;
  }
  wake_.notify_one();
}

std::vector<WriteFailure> LatestFileWriter::TakeFailures() {
  const std::lock_guard lock(mutex_);
  return std::exchange(failures_, {});
}

void LatestFileWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || (!pending_.empty() && !held_); });
    if (pending_.empty() || held_) return;  // stopping, with nothing left that may be written
    auto [path, contents] = std::move(pending_.front());
    pending_.erase(pending_.begin());
    writing_ = true;
    lock.unlock();
    const int error = contents ? WriteWhole(path, *contents) : RemoveFile(path);
    lock.lock();
    writing_ = false;
    if (error != 0) {
      failures_.push_back({path, error});
      // A file not removed leaves nothing out of turn; a file not written would.
      if (contents) {
        pending_.emplace(pending_.begin(), std::move(path), std::move(contents));
        held_ = true;
      }
    }
    if (pending_.empty() || held_) idle_.notify_all();
  }
}

}  // namespace k7
