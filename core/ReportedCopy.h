#pragma once
// The unchanged copy of a writer, told to its watcher as it goes and stopped when asked.

#include <cstdint>

namespace k7 {

class AtomicOutputFile;
class FileHandle;
class WorkProgress;

// CopyUnchanged, in slices when `progress` watches: each slice is reported, and the copy ends
// after the slice in which a stop was asked for. Returns the bytes written.
std::int64_t CopyUnchangedReported(FileHandle& source, AtomicOutputFile& output, std::int64_t length,
                                   WorkProgress* progress);

}  // namespace k7
