#pragma once
// Writes small files on a thread of its own, so that the window's thread never waits on the
// disk: each file is written whole (AtomicOutputFile) or not at all, and contents handed for a
// path whose write is the last one pending replace it. The paths are written and removed in the
// order they were handed, so a file handed before another is on disk before it: a write that
// fails (a full disk) holds back everything handed after it until the owner asks for it again
// (Retry), which tries it first. A removal that fails is reported and holds nothing back. A link standing at a path is replaced by the file, not followed;
// a directory, FIFO or other file that is not a regular one is left as it is and the write fails.
//
// Threads: Write, Remove, Retry, TakeFailures and the destructor are called on the owner's
// thread; the writes happen on the writer's thread. Locks: `mutex_` guards the pending contents,
// the failures and the flags; no write is made under it. The destructor writes what is pending,
// unless a failed write holds it back, then joins the thread.

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace k7 {

struct WriteFailure {
  std::string Path;
  int Error = 0;  // errno
};

class LatestFileWriter {
 public:
  LatestFileWriter();
  LatestFileWriter(const LatestFileWriter&) = delete;
  LatestFileWriter& operator=(const LatestFileWriter&) = delete;
  ~LatestFileWriter();

  // `contents` for `path`, in its turn. The directory is created (owner only) when missing.
  void Write(const std::string& path, std::string contents);
  // Removes the file (or link) at `path`, in its turn.
  void Remove(const std::string& path);
  // Returns once everything handed before has been written, or a failed write holds it back.
  void Flush();
  // The writes that failed since the last call, oldest first.
  std::vector<WriteFailure> TakeFailures();
  // Tries the write that failed again, then what it held back.
  void Retry();

 private:
  void Hand(const std::string& path, std::optional<std::string> contents);
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  // In the order handed; nothing means a removal.
  std::vector<std::pair<std::string, std::optional<std::string>>> pending_;
  std::vector<WriteFailure> failures_;
  bool writing_ = false;
  bool held_ = false;  // the first pending write failed and waits for Retry
  bool stop_ = false;
  std::thread thread_;  // last: it starts once the rest is built
};

}  // namespace k7
