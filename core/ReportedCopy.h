#pragma once
// The unchanged copy of a writer, told to its watcher as it goes and stopped when asked.

#include <cstdint>

namespace k7 {

class AtomicOutputFile;
class FileHandle;
class SourceHoles;
class WorkProgress;

// CopyUnchanged, in slices when `progress` watches: each slice is reported, and the copy ends
// after the slice in which a stop was asked for. Returns the bytes written.
std::int64_t CopyUnchangedReported(FileHandle& source, AtomicOutputFile& output, std::int64_t length,
                                   WorkProgress* progress);
// The same, asking `holes` where the source's holes lie: the slices of one copy share what it
// has found, so a slice does not look again through the rest of the file.
std::int64_t CopyUnchangedReported(SourceHoles& holes, AtomicOutputFile& output, std::int64_t length,
                                   WorkProgress* progress);

}  // namespace k7
