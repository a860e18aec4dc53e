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

// The kernel's rule for following a link (protected_symlinks): in a sticky directory that
// everyone may write, only a link of the follower or of the directory's owner is followed.
bool MayFollowLink(const std::filesystem::path& link, const struct stat& linkInfo) {
  const std::filesystem::path directory = link.parent_path().empty() ? "." : link.parent_path();
  struct stat info {};
  if (::stat(directory.c_str(), &info) != 0) return false;
  const bool shared = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
  return !shared || linkInfo.st_uid == ::geteuid() || linkInfo.st_uid == info.st_uid;
}

OutputTarget Refused(int error) { return {{}, TargetRefusal::System, error}; }

}  // namespace

OutputTarget ResolveOutputTarget(const std::string& path, const FileHandle* source) {
  if (path.empty()) return Refused(ENOENT);
  std::filesystem::path at(path);
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0) {
      // No entry: a new file (a missing directory fails when the file is made), unless a link
      // led here. Any other error, a name too long above all, fails the open as well.
      if (errno != ENOENT) return Refused(errno);
      if (links > 0) return {at.string(), TargetRefusal::DanglingLink, 0};
      return {at.string()};
    }
    if (S_ISLNK(info.st_mode)) {
      if (!MayFollowLink(at, info)) return {{}, TargetRefusal::OthersLink, 0};
      std::error_code error;
      const std::filesystem::path named = std::filesystem::read_symlink(at, error);
      if (error) return Refused(error.value());
      at = named.is_absolute() ? named : at.parent_path() / named;
      continue;
    }
    if (!S_ISREG(info.st_mode)) return Refused(S_ISDIR(info.st_mode) ? EISDIR : ENXIO);
    if (::faccessat(AT_FDCWD, at.c_str(), W_OK, AT_EACCESS) != 0) return Refused(errno);
    if (source != nullptr && IsSameFile(info, *source)) return {{}, TargetRefusal::IsSource, 0};
    return {at.string()};
  }
  return Refused(ELOOP);
}

}  // namespace k7
