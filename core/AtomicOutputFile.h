#pragma once
// An output file that appears whole or not at all. What stands at the target is judged first
// (ResolveOutputTarget); the file is then written as a temporary file beside the target, listed
// for removal should a signal end the process, and renamed onto the target only when complete;
// dropped before Commit, it leaves nothing behind and the target untouched.

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

#include "core/FileHandle.h"
#include "core/OutputTarget.h"

namespace k7 {

// Both start from what a plain open would leave: the replaced file's permission bits, or 0666
// less the umask for a new file. Until Commit the file is its owner's alone.
enum class OutputPermission {
  OwnerReadWrite,  // and the owner may read and write it, set before the rename (a wave file)
  KeepExisting,    // and nothing more (a list file)
};

struct OutputRules {
  // False: a file at the target is never replaced, not even one that appeared during the write.
  bool mayReplace = false;
  OutputPermission permission = OutputPermission::OwnerReadWrite;
  // The file being read, which the output must not replace.
  const FileHandle* source = nullptr;
};

class AtomicOutputFile {
 public:
  enum class CommitResult { Done, WriteFailed, ChmodFailed, TargetExists };

  // Judges the target and creates the temporary file; valid() is false when the target cannot
  // take the output, as a plain open for writing would fail, or its directory cannot take ours.
  AtomicOutputFile(const std::string& targetPath, const OutputRules& rules);
  AtomicOutputFile(const AtomicOutputFile&) = delete;
  AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;
  ~AtomicOutputFile();

  bool valid() const { return file_.valid(); }
  // Writes everything or remembers the failure; later writes are skipped after one fails.
  void Write(const void* data, std::size_t size);
  // Appends `size` zero bytes.
  void WriteZeros(std::size_t size);
  // Appends `size` zero bytes as a hole: the file grows without the bytes being written.
  void SkipZeros(std::int64_t size);
  // Records a failure of a write made directly through handle(), errno telling why.
  void MarkFailed();
  bool failed() const { return failed_; }
  // The errno of the first failure (the target's judgement or the temporary file's creation, a
  // write, the flush, the close or the rename), 0 before one.
  int error() const { return error_; }
  // Why the target could not take the output, for a box's second line: "PATH: REASON", the
  // system's reason (SystemReasonLine), or which refusal of ResolveOutputTarget it was.
  std::string OpenFailureLine() const;
  FileHandle& handle() { return file_; }

  // Sets the permission, flushes to disk when a file is to be replaced, closes, and renames
  // onto the target. TargetExists: a file stands there and the rules keep it.
  CommitResult Commit();

 private:
  bool mayReplace_;
  OutputPermission permission_;
  std::string requestedPath_;
  TargetRefusal refusal_ = TargetRefusal::None;
  std::string targetPath_;
  std::string tempPath_;
  FileHandle file_;
  int slot_ = -1;
  mode_t plainOpenBits_ = 0;  // what a plain open gives a new file beside the target
  bool created_ = false;
  bool failed_ = false;
  int error_ = 0;
  bool committed_ = false;
};

}  // namespace k7
