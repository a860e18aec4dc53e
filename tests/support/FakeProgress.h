#pragma once
// A watcher of long work that records what it hears and asks for a stop once a given number
// of bytes has been reported.

#include <cstdint>
#include <limits>

#include "core/WorkProgress.h"

namespace k7::test {

class FakeProgress : public WorkProgress {
 public:
  void Begin(std::int64_t totalBytes) override {
    total = totalBytes;
    ++begins;
  }
  void Advance(std::int64_t bytes) override {
    done += bytes;
    ++reports;
    if (done >= stopAfter) stop = true;
  }
  bool StopRequested() const override { return stop; }

  std::int64_t stopAfter = std::numeric_limits<std::int64_t>::max();
  std::int64_t total = -1;
  std::int64_t done = 0;
  int begins = 0;
  int reports = 0;
  bool stop = false;
};

}  // namespace k7::test
