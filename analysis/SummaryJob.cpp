/*
 * Reads a source's samples as peaks for drawing, either the whole source into a WaveSummary or a
 * range frame by frame. Both functions open the file anew and run ScanBlockPeaks, differing in
 * block size and in where the peaks go; neither keeps state between calls.
 */
#include "analysis/SummaryJob.h"

#include <algorithm>

#include "core/FileHandle.h"

namespace k7 {

ScanResult SummariseSource(const SourceSamples& source, WaveSummary& summary, const std::atomic<bool>* cancel) {
  // Read at offsets, which only a regular file allows; a FIFO put in the source's place would
  // hold the worker in its open until something wrote to it.
  FileHandle file = FileHandle::OpenRegularForReading(source.Path);
  ScanResult result = ScanResult::ReadError;
  if (file.valid()) {
    result = ScanBlockPeaks({file.fd(), source.DataStart, 0, source.FrameCount, source.Layout, summary.FineFrames()},
                            [&](std::int64_t firstBlock, std::span<const SamplePeak> peaks) {
                              summary.Add(firstBlock, peaks);
                            },
                            cancel);
  }
  // Reached after a failed open as well; without it Finished() would stay false for the summary's
  // readers.
  summary.Finish();
  return result;
}

std::vector<LanePeak> ReadFramePeaks(const SourceSamples& source, std::int64_t first, std::int64_t count,
                                     const std::atomic<bool>* cancel) {
  std::vector<LanePeak> peaks;
  FileHandle file = FileHandle::OpenRegularForReading(source.Path);
  if (!file.valid()) return peaks;
  const int channels = source.Layout.Channels;
  const int lanes = std::min(channels, kMaxDrawnLanes);
  peaks.reserve(static_cast<std::size_t>(count * lanes));
  ScanBlockPeaks({file.fd(), source.DataStart, first, count, source.Layout, 1},
                 [&](std::int64_t, std::span<const SamplePeak> frames) {
                   // Peaks come interleaved, one per channel for each frame: with 6 channels, two
                   // frames hold 12 entries, and entries 0, 1, 6 and 7 are kept.
                   for (std::size_t i = 0; i < frames.size(); i += static_cast<std::size_t>(channels)) {
                     for (int lane = 0; lane < lanes; ++lane) peaks.push_back(ToLanePeak(frames[i + static_cast<std::size_t>(lane)]));
                   }
                 },
                 cancel);
  return peaks;
}

}  // namespace k7
