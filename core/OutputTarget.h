#pragma once
// What stands at an output path, judged before anything is written, as a plain open for writing
// would judge it: only a new name or a regular file the user may write can take the output.

#include <string>

namespace k7 {

class FileHandle;

enum class TargetRefusal {
  None,
  System,        // a plain open would fail: Error is its errno
  IsSource,      // the file there is the one being read, which the output would destroy
  OthersLink,    // another user's link in a shared directory, which the kernel would not follow
  DanglingLink,  // a link to no file: the output would appear wherever it points
};

struct OutputTarget {
  std::string Path;  // when Refusal is None, or the name a dangling link leads to
  TargetRefusal Refusal = TargetRefusal::None;
  int Error = 0;  // the errno of a System refusal
};

// The path the output goes to: the path itself, or for a symbolic link the file it finally
// names (one's own link is written through, not replaced). Refused when a plain open for
// writing would fail or would not make a file: a directory, a FIFO, device or socket, a name
// too long, a directory that may not be searched, a loop of links, an existing file the user
// may not write (Error EISDIR for a directory, ENXIO for another file that is not a regular
// one); when the file there is `source` (same device and inode); when a link on the way lies in
// a sticky directory that everyone may write and belongs to neither the user nor the
// directory's owner, as the kernel's protected_symlinks refuses it (the links are followed
// here, so that protection never applies); and when the last link names no file, since creating
// one through it writes where someone else chose.
OutputTarget ResolveOutputTarget(const std::string& path, const FileHandle* source = nullptr);

}  // namespace k7
