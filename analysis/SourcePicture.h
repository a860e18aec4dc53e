#pragma once
// What the band draws of the open source, and how ready it is: the summary of the whole source,
// filled by a worker while the band draws what is ready, and the frames themselves around the
// shown ones at zooms finer than the summary, read by another worker on request.
//
// Threads: everything here is called on the owner's (the window's) thread; the workers get a
// copy of the source's place and layout, fill only the summary (which its own contract lets
// one thread fill while others read) or return their frames, which land through the poster.
// Ownership: the picture owns both jobs and shares the summary with its worker; the poster
// must outlive the picture. Showing another source, or destroying the picture, drops both
// workers' results without waiting for them: each stops at its next buffer, or after a read
// held up by the disk, holding only its copy of the source's place and the summary it fills.
// Locks: none.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/SummaryJob.h"
#include "analysis/TimeView.h"
#include "core/BackgroundJob.h"

namespace k7 {

class SourcePicture {
 public:
  explicit SourcePicture(CallPoster& poster);

  // Shows a newly opened source whose data of `dataBytes` starts at byte `dataStart`; `layout`
  // is empty for a format without a picture. Only the frames the file holds count, when it
  // ends before its header says. The summary of the source before is dropped; this one's starts.
  void Show(const std::string& path, std::int64_t dataStart, std::int64_t dataBytes,
            const std::optional<PcmLayout>& layout);

  bool Drawable() const { return summary_ != nullptr; }
  // The frames the picture covers (0 without a picture).
  std::int64_t FrameCount() const { return source_.FrameCount; }
  const WaveSummary* Summary() const { return summary_.get(); }
  // True once the summary's worker has ended (or without a summary).
  bool SummaryEnded() const { return !summaryJob_.Running(); }
  // Grows as more becomes ready to draw: the band paints again when it changes.
  std::int64_t Readiness() const;

  // The lowest and highest sample of `lane` over `frames`, from the frames themselves where
  // they are loaded, otherwise from the summary; nothing when neither has them yet.
  std::optional<LanePeak> PeakOver(int lane, FrameRange frames) const;
  // The band shows `frames` at a zoom finer than the summary: they are read (with as many on
  // either side) unless loaded or loading already. Only the latest wish is kept while a load runs.
  void WantFrames(FrameRange frames);
  // From a wish for frames until they have landed.
  bool LoadingFrames() const { return frameJob_.Running(); }

  // Owner's thread: called when a load of frames or the summary has landed.
  std::function<void()> onLanded;

 private:
  struct LoadedFrames {
    FrameRange range;
    std::vector<LanePeak> peaks;  // lanes per frame
  };

  static bool Covers(FrameRange outer, FrameRange inner) {
    return outer.First <= inner.First && inner.Last <= outer.Last;
  }
  void StartFrameLoad(FrameRange range);
  void Landed();

  SourceSamples source_;
  std::shared_ptr<WaveSummary> summary_;
  std::optional<LoadedFrames> frames_;
  std::optional<FrameRange> loading_;
  std::optional<FrameRange> wanted_;
  int landings_ = 0;
  // Last, so that their runs are dropped before anything their landings touch goes.
  BackgroundJob summaryJob_;
  BackgroundJob frameJob_;
};

}  // namespace k7
