#include "core/LatestFileWriter.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "core/AtomicOutputFile.h"

namespace k7 {
namespace {

void WriteWhole(const std::string& path, const std::string& contents) {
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
  if (!file.valid()) return;
  file.Write(contents.data(), contents.size());
  file.Commit();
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

void LatestFileWriter::Write(const std::string& path, std::string contents) {
  {
    const std::lock_guard lock(mutex_);
    pending_[path] = std::move(contents);
  }
  wake_.notify_one();
}

void LatestFileWriter::Flush() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return pending_.empty() && !writing_; });
}

void LatestFileWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !pending_.empty(); });
    if (pending_.empty()) return;  // stopping, with nothing left to write
    auto next = pending_.extract(pending_.begin());
    writing_ = true;
    lock.unlock();
    WriteWhole(next.key(), next.mapped());
    lock.lock();
    writing_ = false;
    if (pending_.empty()) idle_.notify_all();
  }
}

}  // namespace k7
