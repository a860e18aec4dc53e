/*
 * Keeps the drawable state of one source at two levels of detail: a summary that a worker fills
 * while it is being drawn, and a window of single frames loaded on request. Show resets everything
 * and starts the summary, WantFrames starts or queues a frame load, and PeakOver picks the finer
 * data where it exists. Both kinds of landing pass through Landed, which changes Readiness and
 * tells the owner.
 */
#include "analysis/SourcePicture.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

namespace k7 {

SourcePicture::SourcePicture(CallPoster& poster) : summaryJob_(poster), frameJob_(poster) {}

void SourcePicture::Show(const std::string& path, std::int64_t dataStart, std::int64_t dataBytes,
                         const std::optional<PcmLayout>& layout) {
  // Both jobs are dropped before any state is reset, so that no landing for the previous source
  // can write into the new one.
  summaryJob_.Drop();
  frameJob_.Drop();
  frames_.reset();
  loading_.reset();
  wanted_.reset();
  summary_.reset();
  if (!layout) {
    source_ = {path, dataStart, 0, {}};
    return;
  }
  std::error_code error;
  const auto fileBytes = static_cast<std::int64_t>(std::filesystem::file_size(path, error));
  // With data at byte 44, 1000 bytes promised and a file of 844 bytes, 800 count. When the size
  // cannot be had, the header's figure stands.
  const std::int64_t present = error ? dataBytes : std::min(dataBytes, std::max<std::int64_t>(0, fileBytes - dataStart));
  source_ = {path, dataStart, present / layout->BlockAlign, *layout};
  summary_ = std::make_shared<WaveSummary>(*layout, source_.FrameCount);
  summaryJob_.Start(
      [source = source_, summary = summary_](JobProgress& progress) {
        return SummariseSource(source, *summary, &progress.Cancel);
      },
      [this](ScanResult) { Landed(); });
}

std::int64_t SourcePicture::Readiness() const {
  // The extra 1 makes the value change when the summary finishes, even if no further frames became
  // ready with it.
  const std::int64_t summarised = summary_ == nullptr ? 0 : summary_->FramesReady() + (summary_->Finished() ? 1 : 0);
  return summarised + landings_;
}

std::optional<LanePeak> SourcePicture::PeakOver(int lane, FrameRange column) const {
  if (summary_ == nullptr || column.First >= column.Last) return std::nullopt;
  if (frames_ && frames_->range.First <= column.First) {
    const auto lanes = static_cast<std::int64_t>(summary_->Lanes());
    // A load that ended early holds fewer peaks than its range. For range 100 to 400 with 2 lanes
    // and 400 peaks, last is at most 300: column 298 to 302 merges two frames, while column 300 to
    // 304 falls back to the summary.
    const std::int64_t last =
        std::min(column.Last, frames_->range.First + static_cast<std::int64_t>(frames_->peaks.size()) / lanes);
    if (column.Last <= frames_->range.Last && column.First < last) {
      LanePeak peak{std::numeric_limits<std::int16_t>::max(), std::numeric_limits<std::int16_t>::min()};
      for (std::int64_t f = column.First; f < last; ++f) {
        Merge(peak, frames_->peaks[static_cast<std::size_t>((f - frames_->range.First) * lanes + lane)]);
      }
      return peak;
    }
  }
  return summary_->PeakOver(lane, column.First, column.Last);
}

void SourcePicture::WantFrames(FrameRange shown) {
  if (summary_ == nullptr) return;
  if (frames_ && Covers(frames_->range, shown)) return;
  if (loading_ && Covers(*loading_, shown)) return;
  // One shown width is added on either side, so short pans need no new read: 1000 to 1200 becomes
  // 800 to 1400, cut to the source's ends.
  const std::int64_t margin = shown.Last - shown.First;
  const FrameRange range{std::max<std::int64_t>(0, shown.First - margin), std::min(source_.FrameCount, shown.Last + margin)};
  if (loading_) {
    wanted_ = range;
  } else {
    StartFrameLoad(range);
  }
}

void SourcePicture::StartFrameLoad(FrameRange range) {
  loading_ = range;
  frameJob_.Start(
      [source = source_, range](JobProgress& progress) {
        return ReadFramePeaks(source, range.First, range.Last - range.First, &progress.Cancel);
      },
      [this, range](std::vector<LanePeak> peaks) {
        // An empty result is kept as well: its range counts as loaded and is not read again, while
        // PeakOver goes on using the summary.
        frames_ = LoadedFrames{range, std::move(peaks)};
        loading_.reset();
        // The queued wish starts before Landed, so an owner called back there already sees the new
        // load as running.
        if (const std::optional<FrameRange> next = std::exchange(wanted_, std::nullopt)) StartFrameLoad(*next);
        Landed();
      });
}

void SourcePicture::Landed() {
  ++landings_;
  if (onLanded) onLanded();
}

}  // namespace k7
