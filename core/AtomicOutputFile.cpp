#include "core/AtomicOutputFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <optional>

#include "core/ControlCharacters.h"
#include "core/ListedTemporaries.h"
#include "core/OutputTarget.h"
#include "core/SystemReason.h"
#include "core/TemporaryNames.h"

namespace k7 {
namespace {

constexpr mode_t kOwnerReadWrite = S_IRUSR | S_IWUSR;  // 0x180
constexpr mode_t kPlainOpenMode = 0666;                 // the kernel takes the umask off
constexpr mode_t kPermissionBits = 0777;

// The bits a plain open gives a new file in `directory` (the umask's, a default ACL's or the file
// system's own), read from an empty file made and removed at once; nothing when it cannot be made
// (errno says why).
std::optional<mode_t> PlainOpenBits(const std::string& directory, const std::string& targetName) {
  int slot = -1;
  std::string path;
  const FileHandle probe = CreateListedTemporary(directory, targetName, kPlainOpenMode, slot, path);
  if (!probe.valid()) return std::nullopt;
  struct stat created {};
  const bool read = ::fstat(probe.fd(), &created) == 0;
  const int error = errno;
  ::unlink(path.c_str());
  Unlist(slot);
  errno = error;
  if (!read) return std::nullopt;
  return created.st_mode & kPermissionBits;
}

// Gives the written file the bits of the file it replaces, or those a plain open gives, and for
// a wave file the owner's read and write on top. Changes nothing that is already so, since some
// file systems refuse any change of bits.
bool SetFinalPermission(const FileHandle& file, const struct stat* replaced, mode_t plainOpenBits,
                        OutputPermission permission) {
  struct stat written {};
  if (::fstat(file.fd(), &written) != 0) return false;
  mode_t mode = replaced != nullptr ? replaced->st_mode & kPermissionBits : plainOpenBits;
  if (permission == OutputPermission::OwnerReadWrite) mode |= kOwnerReadWrite;
  return mode == (written.st_mode & kPermissionBits) || ::fchmod(file.fd(), mode) == 0;
}

// Renames `from` onto `to`; without `mayReplace`, never over a file that stands there. Returns 0
// or the errno, EEXIST when a file is kept.
int MoveIntoPlace(const std::string& from, const std::string& to, bool mayReplace) {
  if (mayReplace) return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without that rename: a new hard link never replaces either.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

AtomicOutputFile::AtomicOutputFile(const std::string& targetPath, const OutputRules& rules)
    : mayReplace_(rules.mayReplace), permission_(rules.permission), requestedPath_(targetPath) {
  const OutputTarget target = ResolveOutputTarget(targetPath, rules.source);
  refusal_ = target.Refusal;
  if (refusal_ != TargetRefusal::None) {
    // The errno an open would give: the kernel refuses another's link with EACCES, and an
    // exclusive creation refuses a link (to a file or none) and the existing source with EEXIST.
    error_ = refusal_ == TargetRefusal::System ? target.Error : refusal_ == TargetRefusal::OthersLink ? EACCES : EEXIST;
    errno = error_;
    return;
  }
  targetPath_ = target.Path;
  // Beside the target, so that the rename stays on one file system.
  const std::filesystem::path at(targetPath_);
  RemoveStaleTemporaries(at.parent_path().string());
  // The file is its owner's alone while it is written: someone who opened it then could read
  // or change it after its bits are set, which may be those of a private file it replaces.
  if (const std::optional<mode_t> plain = PlainOpenBits(at.parent_path().string(), at.filename().string())) {
    plainOpenBits_ = *plain;
    file_ = CreateListedTemporary(at.parent_path().string(), at.filename().string(), kOwnerReadWrite, slot_,
                                  tempPath_);
  }
  created_ = file_.valid();
  if (!created_) error_ = errno;
}

std::string AtomicOutputFile::OpenFailureLine() const {
  const std::string named = EscapeControlCharacters(requestedPath_) + ": ";
  switch (refusal_) {
    case TargetRefusal::IsSource: return named + "it is the source being read";
    case TargetRefusal::OthersLink: return named + "another user's link in a shared directory, not followed";
    case TargetRefusal::DanglingLink: return named + "a link to no file, not created through";
    case TargetRefusal::None:
    case TargetRefusal::System: break;
  }
  return SystemReasonLine(requestedPath_, error_);
}

AtomicOutputFile::~AtomicOutputFile() {
  if (committed_ || !created_) return;
  file_.Close();
  ::unlink(tempPath_.c_str());
  Unlist(slot_);
}

void AtomicOutputFile::MarkFailed() {
  if (!failed_) error_ = errno;
  failed_ = true;
}

void AtomicOutputFile::Write(const void* data, std::size_t size) {
  if (!failed_ && !file_.WriteAll(data, size)) MarkFailed();
}

void AtomicOutputFile::WriteZeros(std::size_t size) {
  static const std::array<std::uint8_t, 65536> kZeros{};
  while (size > 0 && !failed_) {
    const std::size_t step = std::min(size, kZeros.size());
    Write(kZeros.data(), step);
    size -= step;
  }
}

void AtomicOutputFile::SkipZeros(std::int64_t size) {
  if (failed_ || size <= 0) return;
  const std::int64_t at = file_.Tell();
  if (at < 0) {
    MarkFailed();
    return;
  }
  // No file grows past the largest offset: as a write there would fail.
  if (size > std::numeric_limits<std::int64_t>::max() - at) {
    errno = EFBIG;
    MarkFailed();
    return;
  }
  // Growing the file first makes a hole at its end as long as one in its middle.
  if (::ftruncate(file_.fd(), static_cast<off_t>(at + size)) != 0 || file_.Seek(at + size, SEEK_SET) < 0) MarkFailed();
}

bool AtomicOutputFile::ReplacesFile() const {
  struct stat standing {};
  return !targetPath_.empty() && ::stat(targetPath_.c_str(), &standing) == 0;
}

void AtomicOutputFile::StartWriteBack() {
  // Only a hint: where the file system cannot, Flush does it all.
  if (!failed_ && file_.valid()) ::sync_file_range(file_.fd(), 0, 0, SYNC_FILE_RANGE_WRITE);
}

void AtomicOutputFile::Flush() {
  if (failed_ || !file_.valid() || flushed_) return;
  if (::fsync(file_.fd()) != 0) MarkFailed();
  flushed_ = true;
}

AtomicOutputFile::CommitResult AtomicOutputFile::Commit() {
  if (failed_ || !file_.valid()) return CommitResult::WriteFailed;
  // The target was judged when the output was opened; a link put there since is replaced by the
  // rename, not written through, and the file it names lends the output none of its bits.
  struct stat standing {};
  const bool replacing = ::lstat(targetPath_.c_str(), &standing) == 0;
  const bool keepsBits = replacing && S_ISREG(standing.st_mode);
  if (!SetFinalPermission(file_, keepsBits ? &standing : nullptr, plainOpenBits_, permission_)) {
    if (permission_ == OutputPermission::OwnerReadWrite) return CommitResult::ChmodFailed;
    MarkFailed();
  }
  // The new file reaches the disk before the old one goes: a power cut leaves one or the other.
  if (replacing && mayReplace_) Flush();
  if (failed_ || !file_.Close()) {
    MarkFailed();
    return CommitResult::WriteFailed;
  }
  // On failure the destructor removes the temporary file.
  if (const int error = MoveIntoPlace(tempPath_, targetPath_, mayReplace_); error != 0) {
    errno = error;
    MarkFailed();
    return error == EEXIST ? CommitResult::TargetExists : CommitResult::WriteFailed;
  }
  Unlist(slot_);
  committed_ = true;
  return CommitResult::Done;
}

}  // namespace k7
