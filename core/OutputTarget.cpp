#include "core/OutputTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/FileHandle.h"

namespace k7 {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit before ELOOP

bool IsSameFile(const struct stat& info, const FileHandle& other) {
  struct stat otherInfo {};
  return other.valid() && ::fstat(other.fd(), &otherInfo) == 0 && otherInfo.st_dev == info.st_dev &&
         otherInfo.st_ino == info.st_ino;
}

// The kernel's rule for protected_symlinks, kept whether or not the system sets it: a link in a
// directory that anyone may write and only owners may empty (/tmp) is followed only when it is
// ours or the directory's owner's, since another user could make it name any file of ours.
bool MayFollowLink(const std::filesystem::path& link, const struct stat& linkInfo) {
  struct stat directory {};
  const std::filesystem::path parent = link.has_parent_path() ? link.parent_path() : std::filesystem::path(".");
  if (::stat(parent.c_str(), &directory) != 0) return true;  // the open that follows says why
  const bool shared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
  return !shared || linkInfo.st_uid == ::geteuid() || linkInfo.st_uid == directory.st_uid;
}

}  // namespace

std::optional<std::string> ResolveOutputTarget(const std::string& path, const FileHandle* source) {
  if (path.empty()) {
    errno = ENOENT;
    return std::nullopt;
  }
  std::filesystem::path at(path);
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0) {
      // No entry: a new file (a missing directory fails when the file is made). Any other
      // error, a name too long above all, fails the open as well.
      if (errno == ENOENT) return at.string();
      return std::nullopt;
    }
    if (S_ISLNK(info.st_mode)) {
      if (!MayFollowLink(at, info)) {
        errno = EACCES;
        return std::nullopt;
      }
      std::error_code error;
      const std::filesystem::path named = std::filesystem::read_symlink(at, error);
      if (error) {
        errno = error.value();
        return std::nullopt;
      }
      at = named.is_absolute() ? named : at.parent_path() / named;
      continue;
    }
    if (!S_ISREG(info.st_mode)) {
      errno = S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
      return std::nullopt;
    }
    if (::faccessat(AT_FDCWD, at.c_str(), W_OK, AT_EACCESS) != 0) return std::nullopt;
    if (source != nullptr && IsSameFile(info, *source)) {
      errno = EEXIST;
      return std::nullopt;
    }
    return at.string();
  }
  errno = ELOOP;
  return std::nullopt;
}

}  // namespace k7
