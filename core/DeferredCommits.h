#pragma once
// Outputs of one run that replace existing files, committed together at the run's end: each
// starts its write-back when it is written, all are flushed after the last, then renamed onto
// their targets in the order they were added. One wait after the run finds most pages on disk
// already, where a wait per file holds the next file's copy until the disk has caught up.
// Not shared between threads.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/AtomicOutputFile.h"

namespace k7 {

class Toolkit;

class DeferredCommits {
 public:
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
  // Flushes every output, then commits each in order (CommitOrShowError), up to the first whose
  // write fails. Nothing is left pending afterwards.
  Outcome CommitAll(Toolkit& toolkit);

 private:
  struct Pending {
    std::unique_ptr<AtomicOutputFile> output;
    std::string path;
    std::string name;
  };
  std::vector<Pending> pending_;
};

}  // namespace k7
