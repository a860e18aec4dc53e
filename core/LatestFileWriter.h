#pragma once
// Writes small files on a thread of its own, so that the window's thread never waits on the
// disk: each file is written whole (AtomicOutputFile) or not at all, and of the contents handed
// for one path while a write is in hand only the newest is written next. A link standing at a
// path is replaced by the file, not followed.
//
// Threads: Write and the destructor are called on the owner's thread; the writes happen on the
// writer's thread. Locks: `mutex_` guards the pending contents and the stop flag; no write is
// made under it. The destructor writes what is pending, then joins the thread.

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace k7 {

class LatestFileWriter {
 public:
  LatestFileWriter();
  LatestFileWriter(const LatestFileWriter&) = delete;
  LatestFileWriter& operator=(const LatestFileWriter&) = delete;
  ~LatestFileWriter();

  // `contents` for `path`, replacing what is still pending for it. The directory is created
  // (owner only) when missing.
  void Write(const std::string& path, std::string contents);
  // Returns once everything handed before has been written (or has failed).
  void Flush();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::map<std::string, std::string> pending_;
  bool writing_ = false;
  bool stop_ = false;
  std::thread thread_;  // last: it starts once the rest is built
};

}  // namespace k7
