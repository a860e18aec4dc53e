#pragma once
// Copies that share the source's blocks with the output where the file system can (btrfs, XFS):
// the output then takes no space of its own until one of them changes, and a copy of any size
// costs milliseconds. A file system shares only whole blocks at the same offset within a block
// in both files; the caller lays the output out so that the positions line up within a page.

#include <cstdint>

namespace k7 {

class AtomicOutputFile;
class SourceHoles;
class WorkProgress;

// The page whose whole multiples are shared; the blocks of btrfs and XFS as made by default.
inline constexpr std::int64_t kSharedPage = 4096;

// Exactly `length` bytes from the source's position to the output's, as CopyUnchangedReported
// copies them: where both positions lie at the same offset within a page, the bytes up to the
// source's next page boundary are copied, the whole pages after them shared (FICLONERANGE:
// copy_file_range may copy where it could share), and the rest copied; whatever cannot be
// shared is copied. Reported to `progress` and stopped as CopyUnchangedReported is. Returns the
// bytes written.
std::int64_t ShareOrCopyReported(SourceHoles& holes, AtomicOutputFile& output, std::int64_t length,
                                 WorkProgress* progress);

}  // namespace k7
