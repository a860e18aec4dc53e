#pragma once
// Outputs of one run that replace existing files, committed together at the run's end: each
// starts its write-back when it is written, all are flushed after the last, then renamed onto
// their targets in the order they were added. One wait after the run finds most pages on disk
// already, where a wait per file holds the next file's copy until the disk has caught up.
// Not shared between threads.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/AtomicOutputFile.h"

namespace k7 {

class Toolkit;

class DeferredCommits {
 public:
  // Half the table of listed temporaries, the rest left to the run's other outputs.
  static constexpr std::size_t kMostWaiting = 32;

  DeferredCommits() = default;
  DeferredCommits(const DeferredCommits&) = delete;
  DeferredCommits& operator=(const DeferredCommits&) = delete;

  // Takes a written output for `path`, starting its write-back; `name` says which output it is
  // in a log line ("row N \"TITLE\"").
  void Add(std::unique_ptr<AtomicOutputFile> output, std::string path, std::string name);

  struct Outcome {
    bool everyOneCommitted = true;
    // The name of the output whose write failed; the outputs after it were dropped, their
    // targets untouched.
    std::optional<std::string> failedWrite;
  };
  // Commits the outputs taken so far, as CommitAll does, when the file system that is to hold
  // `path` has less than `bytes` free beside them: each rename frees its old file's blocks, which
  // a run over a nearly full disk needs for the next output. So too when kMostWaiting wait: each
  // holds a place in the table of temporaries a fatal signal removes (ListedTemporaries), which
  // the next output needs. False when a write failed there.
  bool MakeRoom(const std::string& path, std::uint64_t bytes, Toolkit& toolkit);

  // Flushes every output, then commits each in order (CommitOrShowError), up to the first whose
  // write fails. Nothing is left pending afterwards. The outcome counts those MakeRoom committed.
  Outcome CommitAll(Toolkit& toolkit);

 private:
  // CommitAll's work, its outcome added to outcome_.
  void CommitPending(Toolkit& toolkit);

  struct Pending {
    std::unique_ptr<AtomicOutputFile> output;
    std::string path;
    std::string name;
  };
  std::vector<Pending> pending_;
  Outcome outcome_;
};

}  // namespace k7
