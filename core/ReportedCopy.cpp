#include "core/ReportedCopy.h"

#include <algorithm>

#include "core/AtomicOutputFile.h"
#include "core/FileHandle.h"
#include "core/SourceHoles.h"
#include "core/SpliceCopy.h"
#include "core/WorkProgress.h"

namespace k7 {
namespace {
// Small enough that a slow disk still reports several times a second and a stop is felt soon;
// large enough that the splice keeps its speed.
constexpr std::int64_t kSlice = 2 << 20;
}  // namespace

std::int64_t CopyUnchangedReported(FileHandle& source, AtomicOutputFile& output, std::int64_t length,
                                   WorkProgress* progress) {
  SourceHoles holes(source);
  return CopyUnchangedReported(holes, output, length, progress);
}

std::int64_t CopyUnchangedReported(SourceHoles& holes, AtomicOutputFile& output, std::int64_t length,
                                   WorkProgress* progress) {
  if (progress == nullptr) return CopyUnchanged(holes, output, length);
  std::int64_t written = 0;
  while (written < length && !output.failed() && holes.source().readError() == 0) {
    const std::int64_t slice = CopyUnchanged(holes, output, std::min(kSlice, length - written));
    written += slice;
    if (!ReportAndGoOn(progress, slice)) break;
  }
  return written;
}

}  // namespace k7
