#include "analysis/BlockPeaks.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <vector>

namespace k7 {
namespace {

constexpr std::size_t kBufferBytes = 1 << 20;

void PeaksOfBlock(const std::uint8_t* frame, std::int64_t frames, const PcmLayout& layout, SamplePeak* out) {
  for (int channel = 0; channel < layout.Channels; ++channel) {
    out[channel] = {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()};
  }
  for (std::int64_t i = 0; i < frames; ++i, frame += layout.BlockAlign) {
    for (int channel = 0; channel < layout.Channels; ++channel) {
      const std::int32_t sample = ReadSample32(frame + channel * layout.BytesPerSample, layout.BytesPerSample);
      out[channel].Min = std::min(out[channel].Min, sample);
      out[channel].Max = std::max(out[channel].Max, sample);
    }
  }
}

// pread until `size` bytes or the end of the file; -1 on error.
ssize_t ReadAt(int fd, std::uint8_t* buffer, std::size_t size, std::int64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = pread(fd, buffer + done, size - done, offset + static_cast<std::int64_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

void ComputeBlockPeaks(std::span<const std::uint8_t> frames, const PcmLayout& layout, std::int64_t framesPerBlock,
                       std::span<SamplePeak> out) {
  const std::int64_t frameCount = static_cast<std::int64_t>(frames.size()) / layout.BlockAlign;
  std::int64_t block = 0;
  for (std::int64_t first = 0; first < frameCount; first += framesPerBlock, ++block) {
    PeaksOfBlock(frames.data() + first * layout.BlockAlign, std::min(framesPerBlock, frameCount - first), layout,
                 out.data() + block * layout.Channels);
  }
}

ScanResult ScanBlockPeaks(const PeakScan& scan, const PeakSink& sink, const std::atomic<bool>* cancel,
                          std::atomic<std::int64_t>* framesDone) {
  const PcmLayout& layout = scan.Layout;
  // Whole blocks per buffer, at least one block whatever its size.
  const std::int64_t blockBytes = scan.FramesPerBlock * layout.BlockAlign;
  const std::int64_t blocksPerBuffer = std::max<std::int64_t>(1, static_cast<std::int64_t>(kBufferBytes) / blockBytes);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(blocksPerBuffer * blockBytes));
  std::vector<SamplePeak> peaks(static_cast<std::size_t>(blocksPerBuffer * layout.Channels));

  std::int64_t done = 0;
  std::int64_t block = 0;
  while (done < scan.FrameCount) {
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return ScanResult::Cancelled;
    const std::int64_t want = std::min(scan.FrameCount - done, blocksPerBuffer * scan.FramesPerBlock);
    const ssize_t got = ReadAt(scan.Fd, buffer.data(), static_cast<std::size_t>(want * layout.BlockAlign),
                               scan.DataStart + (scan.FirstFrame + done) * layout.BlockAlign);
    if (got < 0) return ScanResult::ReadError;
    const std::int64_t frames = got / layout.BlockAlign;
    if (frames > 0) {
      const std::int64_t blocks = (frames + scan.FramesPerBlock - 1) / scan.FramesPerBlock;
      const std::span<SamplePeak> filled(peaks.data(), static_cast<std::size_t>(blocks * layout.Channels));
      ComputeBlockPeaks({buffer.data(), static_cast<std::size_t>(frames * layout.BlockAlign)}, layout,
                        scan.FramesPerBlock, filled);
      sink(block, filled);
      block += blocks;
      done += frames;
      if (framesDone != nullptr) framesDone->store(done, std::memory_order_relaxed);
    }
    if (frames < want) return ScanResult::EndOfFile;
  }
  return ScanResult::Done;
}

}  // namespace k7
