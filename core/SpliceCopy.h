#pragma once
// Moves unchanged bytes from one file to another: on ext4 and tmpfs, and between offsets at
// different places within a page on any local file system, by read and write through a
// page-aligned buffer, which beats the kernel's copy there; otherwise inside the kernel, so they
// never pass through our memory: by copy_file_range, which shares the blocks on file systems
// that can (btrfs, XFS) and leaves a file server to copy on its own side; through a pipe by
// splice where copy_file_range cannot (older kernels between file systems); by read and write
// where neither can.

#include <cstdint>

namespace k7 {

class AtomicOutputFile;
class FileHandle;
class SourceHoles;

struct SpliceResult {
  enum class Status { Done, Unsupported, Failed };
  Status status = Status::Done;
  std::int64_t copied = 0;  // fewer than asked when the source ended early
};

// Copies up to `length` bytes from the source's position to the output's position, moving
// both. Unsupported: the files cannot be spliced and nothing was copied. Failed: an I/O error,
// recorded in the source (readError) when reading it failed.
SpliceResult SpliceCopy(FileHandle& source, FileHandle& output, std::int64_t length);
// The same by copy_file_range.
SpliceResult RangeCopy(FileHandle& source, FileHandle& output, std::int64_t length);

// Exactly `length` bytes from the position of the source `holes` looks into to the output,
// unchanged: copied by the kernel where it can, read and written in blocks where it cannot, and
// zeros for bytes the source lacks. A hole of a MiB or more in the source stays a hole in the
// output, so a sparse source is copied without its zeros being written; what `holes` has found
// serves the next piece of the same copy. Returns the bytes written; a failure is recorded in
// the output, and a failed read of the source in the source as well (the copy stops there).
std::int64_t CopyUnchanged(SourceHoles& holes, AtomicOutputFile& output, std::int64_t length);

}  // namespace k7
