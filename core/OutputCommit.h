#pragma once
// The rules every written output (a segment, a joined file) shares with the user: an existing
// file is replaced only in the extended mode, and a failed commit shows the box naming why.

#include <string>
#include <string_view>

#include "core/AtomicOutputFile.h"

namespace k7 {

class Toolkit;

// True when a file stands at `path` and `mayReplace` (the extended mode) is off: the output is
// refused before anything is written.
bool KeepsExistingFile(const Toolkit& toolkit, std::string_view path, bool mayReplace);

// Commits `output` onto `path`. Unless the result is Done, shows the box naming why: the
// permission could not be set, a file appeared at the target meanwhile, or the write failed
// (with the system's reason).
AtomicOutputFile::CommitResult CommitOrShowError(AtomicOutputFile& output, const std::string& path, Toolkit& toolkit);

}  // namespace k7
