#pragma once
// Where a source file's holes lie, asked of the kernel (lseek SEEK_DATA/SEEK_HOLE) and remembered
// for the run found, so that a copy in many pieces asks once per run of data or hole rather than
// once per piece: on some file systems (tmpfs) each answer walks the file's pages from the
// position to the next change, to the end of a file without holes. The source must not change
// while the answers are used. Not shared between threads.

#include <cstdint>
#include <limits>

namespace k7 {

class FileHandle;

class SourceHoles {
 public:
  explicit SourceHoles(FileHandle& source) : source_(source) {}
  SourceHoles(const SourceHoles&) = delete;
  SourceHoles& operator=(const SourceHoles&) = delete;

  // A stretch of the file that is all hole or all data, up to `end` (exclusive). Data where the
  // file system cannot tell, and past the file's end.
  struct Run {
    bool hole = false;
    std::int64_t end = std::numeric_limits<std::int64_t>::max();
  };

  // The run the byte at `at` lies in. The file's position stays.
  Run At(std::int64_t at);

  FileHandle& source() { return source_; }
  // How many times the kernel was asked: at most two per run of data or hole passed.
  std::int64_t lookups() const { return lookups_; }

 private:
  Run LookUp(std::int64_t at);

  FileHandle& source_;
  std::int64_t knownFrom_ = 0;
  Run known_{false, 0};  // the run from knownFrom_; none yet
  std::int64_t lookups_ = 0;
};

}  // namespace k7
