#pragma once
// What stands at an output path, judged before anything is written, as a plain open for writing
// would judge it: only a new name or a regular file the user may write can take the output.

#include <optional>
#include <string>

namespace k7 {

class FileHandle;

// The path the output goes to: the path itself, or for a symbolic link the file it finally
// names (a link is written through, not replaced). Nothing when a plain open for writing would
// fail or would not make a file: a directory, a FIFO, device or socket, a name too long, a
// directory that may not be searched, a loop of links, another user's link in a directory such
// as /tmp (sticky and writable by all), an existing file the user may not write;
// nor when the file there is `source` (same device and inode), which the output would destroy.
// errno then tells why, as the open would have (EISDIR for a directory, ENXIO for another file
// that is not a regular one, EACCES for another user's link, EEXIST for the source).
std::optional<std::string> ResolveOutputTarget(const std::string& path, const FileHandle* source = nullptr);

}  // namespace k7
