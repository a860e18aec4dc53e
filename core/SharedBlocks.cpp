#include "core/SharedBlocks.h"

#include <linux/fs.h>
#include <sys/ioctl.h>

#include <algorithm>

#include "core/AtomicOutputFile.h"
#include "core/FileHandle.h"
#include "core/ReportedCopy.h"
#include "core/SourceHoles.h"
#include "core/WorkProgress.h"

namespace k7 {
namespace {

// Shared in pieces of this size, so that a stop is heard between them.
constexpr std::int64_t kSharePiece = 256 << 20;

// Shares `length` bytes (whole pages) from both files' positions and moves both past them.
bool SharePages(FileHandle& source, FileHandle& output, std::int64_t length) {
  const std::int64_t from = source.Tell();
  const std::int64_t to = output.Tell();
  if (from < 0 || to < 0) return false;
  file_clone_range range{};
  range.src_fd = source.fd();
  range.src_offset = static_cast<std::uint64_t>(from);
  range.src_length = static_cast<std::uint64_t>(length);
  range.dest_offset = static_cast<std::uint64_t>(to);
  if (::ioctl(output.fd(), FICLONERANGE, &range) != 0) return false;
  return source.Seek(from + length, SEEK_SET) >= 0 && output.Seek(to + length, SEEK_SET) >= 0;
}

}  // namespace

std::int64_t ShareOrCopyReported(SourceHoles& holes, AtomicOutputFile& output, std::int64_t length,
                                 WorkProgress* progress) {
  FileHandle& source = holes.source();
  const std::int64_t from = source.Tell();
  const std::int64_t to = output.handle().Tell();
  if (from < 0 || to < 0 || from % kSharedPage != to % kSharedPage) {
    return CopyUnchangedReported(holes, output, length, progress);
  }
  const std::int64_t head = std::min(length, (kSharedPage - from % kSharedPage) % kSharedPage);
  std::int64_t written = CopyUnchangedReported(holes, output, head, progress);
  if (written < head || StopRequested(progress)) return written;
  // A refusal (another file system, one that cannot share, blocks larger than a page) leaves
  // both positions where they were, and the rest is copied.
  while (length - written >= kSharedPage && !output.failed()) {
    const std::int64_t piece = std::min(kSharePiece, (length - written) / kSharedPage * kSharedPage);
    if (!SharePages(source, output.handle(), piece)) break;
    written += piece;
    if (!ReportAndGoOn(progress, piece)) return written;
  }
  return written + CopyUnchangedReported(holes, output, length - written, progress);
}

}  // namespace k7
