#include "analysis/BlockPeaks.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "core/ParallelFor.h"
#include "core/SourceReadTurns.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace k7 {
namespace {

constexpr std::size_t kBufferBytes = 1 << 20;
// Buffers read and reduced at once, one per core of the machines we run on.
constexpr std::size_t kBuffersPerRound = 2;

void StartPeaks(int channels, SamplePeak* out) {
  for (int channel = 0; channel < channels; ++channel) {
    out[channel] = {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()};
  }
}

template <int Bytes>
void PeaksOfFrames(const std::uint8_t* frame, std::int64_t frames, const PcmLayout& layout, SamplePeak* out) {
  for (std::int64_t i = 0; i < frames; ++i, frame += layout.BlockAlign) {
    for (int channel = 0; channel < layout.Channels; ++channel) {
      const std::int32_t sample = ReadSample32Of<Bytes>(frame + channel * Bytes);
      out[channel].Min = std::min(out[channel].Min, sample);
      out[channel].Max = std::max(out[channel].Max, sample);
    }
  }
}

template <typename Float>
void PeaksOfFloatFrames(const std::uint8_t* frame, std::int64_t frames, const PcmLayout& layout, SamplePeak* out) {
  for (std::int64_t i = 0; i < frames; ++i, frame += layout.BlockAlign) {
    for (int channel = 0; channel < layout.Channels; ++channel) {
      const std::int32_t sample = FloatSample32<Float>(frame + channel * static_cast<int>(sizeof(Float)));
      out[channel].Min = std::min(out[channel].Min, sample);
      out[channel].Max = std::max(out[channel].Max, sample);
    }
  }
}

#if defined(__SSE2__)
// 16-bit samples eight at a time; with a channel count that divides eight, lane i of every
// vector holds channel i mod Channels, so the lanes fold back into channels at the end.
bool VectorPeaks16(const std::uint8_t* frame, std::int64_t frames, const PcmLayout& layout, SamplePeak* out) {
  constexpr int kLanes = 8;
  if (kLanes % layout.Channels != 0) return false;
  const std::int64_t samples = frames * layout.Channels;
  const std::int64_t vectorSamples = samples / (2 * kLanes) * (2 * kLanes);
  __m128i low0 = _mm_set1_epi16(std::numeric_limits<std::int16_t>::max());
  __m128i high0 = _mm_set1_epi16(std::numeric_limits<std::int16_t>::min());
  __m128i low1 = low0;
  __m128i high1 = high0;
  for (std::int64_t i = 0; i < vectorSamples; i += 2 * kLanes) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame + 2 * i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame + 2 * i + 16));
    low0 = _mm_min_epi16(low0, a);
    high0 = _mm_max_epi16(high0, a);
    low1 = _mm_min_epi16(low1, b);
    high1 = _mm_max_epi16(high1, b);
  }
  std::array<std::int16_t, kLanes> lows{};
  std::array<std::int16_t, kLanes> highs{};
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lows.data()), _mm_min_epi16(low0, low1));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(highs.data()), _mm_max_epi16(high0, high1));
  if (vectorSamples > 0) {
    for (int lane = 0; lane < kLanes; ++lane) {
      SamplePeak& peak = out[lane % layout.Channels];
      const auto scale = [](std::int16_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << 16); };
      peak.Min = std::min(peak.Min, scale(lows[lane]));
      peak.Max = std::max(peak.Max, scale(highs[lane]));
    }
  }
  const std::int64_t doneFrames = vectorSamples / layout.Channels;
  PeaksOfFrames<2>(frame + doneFrames * layout.BlockAlign, frames - doneFrames, layout, out);
  return true;
}
#endif

void PeaksOfBlock(const std::uint8_t* frame, std::int64_t frames, const PcmLayout& layout, SamplePeak* out) {
  StartPeaks(layout.Channels, out);
  if (layout.Float) {
    if (layout.BytesPerSample == 8) {
      PeaksOfFloatFrames<double>(frame, frames, layout, out);
    } else {
      PeaksOfFloatFrames<float>(frame, frames, layout, out);
    }
    return;
  }
  switch (layout.BytesPerSample) {
    case 1: PeaksOfFrames<1>(frame, frames, layout, out); break;
    case 2:
#if defined(__SSE2__)
      if (VectorPeaks16(frame, frames, layout, out)) break;
#endif
      PeaksOfFrames<2>(frame, frames, layout, out);
      break;
    case 3: PeaksOfFrames<3>(frame, frames, layout, out); break;
    default: PeaksOfFrames<4>(frame, frames, layout, out); break;
  }
}

// One buffer's share of a round: read, then reduced to block peaks on whichever core takes it.
struct BufferWork {
  std::vector<std::uint8_t> bytes;
  std::vector<SamplePeak> peaks;
  std::int64_t wantFrames = 0;
  std::int64_t gotFrames = 0;
  bool failed = false;
  int error = 0;  // the errno of a failed read
};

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
  const std::int64_t framesPerBuffer = blocksPerBuffer * scan.FramesPerBlock;
  // Sized by the frames there are too: a crafted rate makes one block larger than any file.
  const std::int64_t bufferFrames = std::min(framesPerBuffer, std::max<std::int64_t>(scan.FrameCount, 0));
  const std::int64_t bufferBlocks = (bufferFrames + scan.FramesPerBlock - 1) / scan.FramesPerBlock;
  std::array<BufferWork, kBuffersPerRound> round;
  for (BufferWork& work : round) {
    work.bytes.resize(static_cast<std::size_t>(bufferFrames * layout.BlockAlign));
    work.peaks.resize(static_cast<std::size_t>(bufferBlocks * layout.Channels));
  }

  std::int64_t done = 0;
  std::int64_t block = 0;
  while (done < scan.FrameCount) {
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return ScanResult::Cancelled;
    std::size_t used = 0;
    for (std::int64_t next = done; used < round.size() && next < scan.FrameCount; ++used) {
      round[used].wantFrames = std::min(scan.FrameCount - next, framesPerBuffer);
      next += round[used].wantFrames;
    }
    ParallelFor(used, [&](std::size_t index) {
      BufferWork& work = round[index];
      const std::int64_t first = done + static_cast<std::int64_t>(index) * framesPerBuffer;
      // After the player's reads: the sound goes first on a slow disk.
      const ssize_t got = SourceReadTurns::Shared().ReadInTurn(
          scan.Fd, work.bytes.data(), static_cast<std::size_t>(work.wantFrames * layout.BlockAlign),
          scan.DataStart + (scan.FirstFrame + first) * layout.BlockAlign, cancel);
      work.failed = got < 0;
      work.error = work.failed ? errno : 0;
      work.gotFrames = work.failed ? 0 : got / layout.BlockAlign;
      ComputeBlockPeaks({work.bytes.data(), static_cast<std::size_t>(work.gotFrames * layout.BlockAlign)}, layout,
                        scan.FramesPerBlock, work.peaks);
    });
    // A read that gave up waiting for its turn is short for that reason, not the file's.
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return ScanResult::Cancelled;
    // Reported in file order; whatever follows a failed or short read is dropped.
    for (std::size_t index = 0; index < used; ++index) {
      const BufferWork& work = round[index];
      if (work.failed) {
        errno = work.error;  // the read ran on another thread, whose errno it set
        return ScanResult::ReadError;
      }
      if (work.gotFrames > 0) {
        const std::int64_t blocks = (work.gotFrames + scan.FramesPerBlock - 1) / scan.FramesPerBlock;
        sink(block, {work.peaks.data(), static_cast<std::size_t>(blocks * layout.Channels)});
        block += blocks;
        done += work.gotFrames;
        if (framesDone != nullptr) framesDone->store(done, std::memory_order_relaxed);
      }
      if (work.gotFrames < work.wantFrames) return ScanResult::EndOfFile;
    }
  }
  return ScanResult::Done;
}

}  // namespace k7
