#pragma once
// An output file that appears whole or not at all. It is written as a temporary file beside
// the target, given the owner's read and write permission, and renamed over the target only
// when complete; dropped before Commit, it leaves nothing behind and the target untouched.

#include <cstddef>
#include <string>

#include "core/FileHandle.h"

namespace k7 {

class AtomicOutputFile {
 public:
  enum class CommitResult { Done, WriteFailed, ChmodFailed };

  // Creates the temporary file; valid() is false when the target's directory cannot take it.
  explicit AtomicOutputFile(std::string targetPath);
  AtomicOutputFile(const AtomicOutputFile&) = delete;
  AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;
  ~AtomicOutputFile();

  bool valid() const { return file_.valid(); }
  // Writes everything or remembers the failure; later writes are skipped after one fails.
  void Write(const void* data, std::size_t size);
  // Appends `size` zero bytes.
  void WriteZeros(std::size_t size);
  // Records a failure of a write made directly through handle().
  void MarkFailed() { failed_ = true; }
  bool failed() const { return failed_; }
  FileHandle& handle() { return file_; }

  // Sets the permission, closes and renames over the target.
  CommitResult Commit();

 private:
  std::string targetPath_;
  std::string tempPath_;
  FileHandle file_;
  bool created_ = false;
  bool failed_ = false;
  bool committed_ = false;
};

}  // namespace k7
