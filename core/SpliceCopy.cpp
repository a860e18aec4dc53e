#include "core/SpliceCopy.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "core/AtomicOutputFile.h"
#include "core/FileHandle.h"
#include "core/SourceHoles.h"
#include "core/StagingBuffer.h"

namespace k7 {
namespace {

constexpr int kPipeBytes = 1 << 20;  // larger pipes move more pages per call
// copy_file_range in pieces of this size, so each call returns soon and a signal is seen.
constexpr std::int64_t kRangeBytes = 64 << 20;

bool Unsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

}  // namespace

SpliceResult SpliceCopy(FileHandle& source, FileHandle& output, std::int64_t length) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return {SpliceResult::Status::Unsupported, 0};
  FileHandle readEnd(ends[0]);
  FileHandle writeEnd(ends[1]);
  ::fcntl(writeEnd.fd(), F_SETPIPE_SZ, kPipeBytes);  // a smaller pipe only costs speed

  SpliceResult result;
  while (result.copied < length) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(kPipeBytes, length - result.copied));
    const ssize_t in = ::splice(source.fd(), nullptr, writeEnd.fd(), nullptr, want, SPLICE_F_MOVE);
    if (in == 0) break;  // the source ended
    if (in < 0) {
      if (errno == EINTR) continue;
      const bool first = result.copied == 0;
      result.status = first && Unsupported(errno) ? SpliceResult::Status::Unsupported : SpliceResult::Status::Failed;
      if (result.status == SpliceResult::Status::Failed) source.MarkReadFailed();
      return result;
    }
    for (ssize_t out = 0; out < in;) {
      const ssize_t n = ::splice(readEnd.fd(), nullptr, output.fd(), nullptr, static_cast<std::size_t>(in - out), SPLICE_F_MOVE);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // Bytes already in the pipe cannot be given back to the source: the copy has failed.
        const bool first = result.copied == 0 && out == 0;
        if (first && n < 0 && Unsupported(errno)) {
          // Nothing reached the output; put the source back where it was.
          source.Seek(-in, SEEK_CUR);
          return {SpliceResult::Status::Unsupported, 0};
        }
        result.status = SpliceResult::Status::Failed;
        return result;
      }
      out += n;
    }
    result.copied += in;
  }
  return result;
}

SpliceResult RangeCopy(FileHandle& source, FileHandle& output, std::int64_t length) {
  SpliceResult result;
  while (result.copied < length) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(kRangeBytes, length - result.copied));
    const ssize_t n = ::copy_file_range(source.fd(), nullptr, output.fd(), nullptr, want, 0);
    if (n < 0 && errno == EINTR) continue;
    const bool first = result.copied == 0;
    // Some file systems answer 0 for what they cannot copy this way; splicing finds the true end.
    if (n == 0 && first) return {SpliceResult::Status::Unsupported, 0};
    if (n == 0) break;  // the source ended
    if (n < 0) {
      // EXDEV: the two files lie on file systems that cannot copy between them.
      const bool unsupported = Unsupported(errno) || errno == EXDEV || errno == EBADF;
      result.status = first && unsupported ? SpliceResult::Status::Unsupported : SpliceResult::Status::Failed;
      return result;
    }
    result.copied += n;
  }
  return result;
}

namespace {

// A hole of the source this long or longer stays a hole in the output; shorter ones are copied.
constexpr std::int64_t kMinHole = 1 << 20;

// Between offsets that differ within their page, the kernel's copy (copy_file_range, splice)
// moves each page in two pieces and costs about 1.5 times cp on ext4; a read into a page-aligned
// buffer and a write out of it are two long copies that cost less than cp's one kernel copy
// (copy_methods_bench). A MiB (the thread's staging buffer) stays in the processor's cache.
constexpr std::int64_t kPage = 4096;
constexpr auto kStagedPiece = static_cast<std::int64_t>(kStagingBytes);

bool SamePlaceInPage(FileHandle& source, FileHandle& output) {
  const std::int64_t from = source.Tell();
  const std::int64_t to = output.Tell();
  return from < 0 || to < 0 || from % kPage == to % kPage;
}

// Whether the staged copy beats the kernel's into `output`. Between offsets that differ within
// their page, on every file system whose kernel copy is one of pages in memory, rather than one
// a file server does on its own side (NFS, SMB), which no copy through our memory can match.
// At the same place within a page too on ext4 and tmpfs, which share no blocks and copy page by
// page; btrfs and XFS share the aligned blocks, which costs next to nothing.
bool StagedCopyBeatsKernel(FileHandle& source, FileHandle& output) {
  struct statfs system {};
  if (::fstatfs(output.fd(), &system) != 0) return false;
  switch (static_cast<unsigned long>(system.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 as well
    case TMPFS_MAGIC:
      return true;
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
      return !SamePlaceInPage(source, output);
    default:
      return false;
  }
}

// Exactly `length` bytes read and written through the staging buffer, the first piece ending
// at a page boundary of the source so that every later read starts on one; zeros for what the
// source lacks.
void StagedCopy(FileHandle& source, AtomicOutputFile& output, std::int64_t length, std::uint8_t* buffer) {
  const std::int64_t from = source.Tell();
  std::int64_t piece = from < 0 || from % kPage == 0 ? kStagedPiece : kPage - from % kPage;
  for (std::int64_t done = 0; done < length && !output.failed() && source.readError() == 0;) {
    const auto step = static_cast<std::size_t>(std::min(piece, length - done));
    ReadOrZero(source, buffer, step);
    output.Write(buffer, step);
    done += static_cast<std::int64_t>(step);
    piece = kStagedPiece;
  }
}

// Exactly `length` bytes: staged where that beats the kernel's copy, else by copy_file_range,
// else spliced, else read and written, and zeros for what the source lacks.
std::int64_t CopyRun(FileHandle& source, AtomicOutputFile& output, std::int64_t length) {
  if (StagedCopyBeatsKernel(source, output.handle())) {
    if (std::uint8_t* buffer = ThreadStagingBuffer()) {
      StagedCopy(source, output, length, buffer);
      return length;
    }
  }
  SpliceResult result = RangeCopy(source, output.handle(), length);
  if (result.status != SpliceResult::Status::Done) {
    // Unsupported, or failed: copy_file_range cannot tell which file failed, the two halves of a
    // splice can (a failing source keeps its read error), so the rest goes through the pipe.
    const std::int64_t ranged = result.copied;
    result = SpliceCopy(source, output.handle(), length - ranged);
    result.copied += ranged;
  }
  if (result.status == SpliceResult::Status::Failed) {
    output.MarkFailed();
    return result.copied;
  }
  if (result.status == SpliceResult::Status::Done) {
    output.WriteZeros(static_cast<std::size_t>(length - result.copied));
    return length;
  }
  constexpr std::int64_t kBlock = 262144;
  std::vector<std::uint8_t> buffer(kBlock);
  for (std::int64_t done = result.copied; done < length && !output.failed() && source.readError() == 0;
       done += kBlock) {
    const auto block = static_cast<std::size_t>(std::min(kBlock, length - done));
    ReadOrZero(source, buffer.data(), block);
    output.Write(buffer.data(), block);
  }
  return length;
}

}  // namespace

std::int64_t CopyUnchanged(SourceHoles& holes, AtomicOutputFile& output, std::int64_t length) {
  FileHandle& source = holes.source();
  std::int64_t done = 0;
  while (done < length && !output.failed() && source.readError() == 0) {
    const std::int64_t at = source.Tell();
    const SourceHoles::Run run = at < 0 ? SourceHoles::Run{} : holes.At(at);
    const std::int64_t bytes = std::min(run.end - at, length - done);
    if (run.hole && bytes >= kMinHole) {
      source.Seek(bytes, SEEK_CUR);
      output.SkipZeros(bytes);
    } else {
      const std::int64_t copied = CopyRun(source, output, bytes);
      if (copied < bytes) return done + copied;  // a failed splice; the output knows
    }
    done += bytes;
  }
  return done;
}

}  // namespace k7
