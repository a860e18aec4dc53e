#include "core/AtomicOutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <utility>

namespace k7 {
namespace {
constexpr mode_t kOwnerReadWrite = S_IRUSR | S_IWUSR;  // 0x180
}

AtomicOutputFile::AtomicOutputFile(std::string targetPath) : targetPath_(std::move(targetPath)) {
  const std::filesystem::path target(targetPath_);
  // Hidden and unmistakable, in the target's own directory so that the rename stays on one
  // file system.
  // A name near the file system's limit of 255 bytes must still leave room for ours.
  constexpr std::size_t kNameBytes = 200;
  std::string name = ".";
  name.append(target.filename().string(), 0, kNameBytes).append(".k7part-XXXXXX");
  tempPath_ = (target.parent_path() / name).string();
  file_ = FileHandle(mkostemp(tempPath_.data(), O_CLOEXEC));
  created_ = file_.valid();
}

AtomicOutputFile::~AtomicOutputFile() {
  if (committed_ || !created_) return;
  file_.Close();
  ::unlink(tempPath_.c_str());
}

void AtomicOutputFile::Write(const void* data, std::size_t size) {
  if (!failed_ && !file_.WriteAll(data, size)) failed_ = true;
}

void AtomicOutputFile::WriteZeros(std::size_t size) {
  static const std::array<std::uint8_t, 65536> kZeros{};
  while (size > 0 && !failed_) {
    const std::size_t step = std::min(size, kZeros.size());
    Write(kZeros.data(), step);
    size -= step;
  }
}

AtomicOutputFile::CommitResult AtomicOutputFile::Commit() {
  if (failed_) return CommitResult::WriteFailed;
  if (::fchmod(file_.fd(), kOwnerReadWrite) != 0) return CommitResult::ChmodFailed;
  if (!file_.Close() || ::rename(tempPath_.c_str(), targetPath_.c_str()) != 0) {
    failed_ = true;
    return CommitResult::WriteFailed;
  }
  committed_ = true;
  return CommitResult::Done;
}

}  // namespace k7
