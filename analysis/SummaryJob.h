#pragma once
// Scans a source into a WaveSummary on a thread of its own, so the window never waits for the
// disk. Destroying the job cancels the scan and waits for the thread (at most one buffer).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "analysis/WaveSummary.h"

namespace k7 {

struct SourceSamples {
  std::string Path;
  std::int64_t DataStart = 0;  // byte offset of frame 0
  std::int64_t FrameCount = 0;
  PcmLayout Layout;
};

class SummaryJob {
 public:
  SummaryJob(SourceSamples source, std::shared_ptr<WaveSummary> summary);
  ~SummaryJob();
  SummaryJob(const SummaryJob&) = delete;
  SummaryJob& operator=(const SummaryJob&) = delete;

  // Done, EndOfFile (the source is shorter than its header says), Cancelled or ReadError once
  // the scan has ended; nothing before.
  bool Ended() const { return ended_.load(std::memory_order_acquire); }
  ScanResult Result() const { return result_; }

 private:
  std::atomic<bool> cancel_{false};
  std::atomic<bool> ended_{false};
  ScanResult result_ = ScanResult::Done;
  std::thread thread_;
};

// The peaks of the first two channels of every frame in [first, first + count), read from the
// file (for zooms finer than the summary's fine level). Empty when the file cannot be read;
// shorter when it ends early.
std::vector<LanePeak> ReadFramePeaks(const SourceSamples& source, std::int64_t first, std::int64_t count);

}  // namespace k7
