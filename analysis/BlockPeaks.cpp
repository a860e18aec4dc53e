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

// Upper size of a buffer before rounding to whole blocks; a single block larger than this still
// gets a buffer of its own size.
constexpr std::size_t kBufferBytes = 1 << 20;
// Buffers read and reduced at once, one per core of the machines we run on.
constexpr std::size_t kBuffersPerRound = 2;

// Starts from inverted extremes, so that the first sample replaces both. A block without frames
// would keep Min above Max.
void StartPeaks(int channels, SamplePeak* out) {
  for (int channel = 0; channel < channels; ++channel) {
    out[channel] = {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()};
  }
}

// One channel at a time, so that its lowest, highest and squares stay in registers whatever the
// frame width: the samples of a block are few enough to stay in the cache between channels.
// The squares go to four sums in turn, so that no sample waits for the addition before it, and
// are added to the channel's entry of `power`.
template <typename Read, bool WithPower>
void PeaksOfChannels(const std::uint8_t* frame, std::int64_t frames, const PcmLayout& layout, int sampleBytes,
                     const Read& read, SamplePeak* out, double* power, std::int64_t* sums) {
  constexpr int kSums = 4;
  for (int channel = 0; channel < layout.Channels; ++channel) {
    std::array<double, kSums> squares{};
    std::int64_t total = 0;  // exact: a block holds far fewer than 2^32 samples of 2^31 at most
    std::int32_t low = out[channel].Min;
    std::int32_t high = out[channel].Max;
    const std::uint8_t* sample = frame + channel * sampleBytes;
    const auto take = [&](const std::uint8_t* at, double& sum) {
      const std::int32_t value = read(at);
      low = std::min(low, value);
      high = std::max(high, value);
      if constexpr (WithPower) {
        const double scaled = static_cast<double>(value);
        sum += scaled * scaled;
        total += value;
      }
    };
    std::int64_t i = 0;
    for (; i + kSums <= frames; i += kSums, sample += kSums * layout.BlockAlign) {
      for (int k = 0; k < kSums; ++k) take(sample + k * layout.BlockAlign, squares[static_cast<std::size_t>(k)]);
    }
    for (; i < frames; ++i, sample += layout.BlockAlign) take(sample, squares[0]);
    out[channel] = {low, high};
    if constexpr (WithPower) {
      power[channel] += (squares[0] + squares[1]) + (squares[2] + squares[3]);
      sums[channel] += total;
    }
  }
}

template <int Bytes, bool WithPower>
void PeaksOfFrames(const std::uint8_t* frame, std::int64_t frames, const PcmLayout& layout, SamplePeak* out,
                   double* power, std::int64_t* sums) {
  const auto read = [](const std::uint8_t* bytes) { return ReadSample32Of<Bytes>(bytes); };
  if constexpr (Bytes == 3) {
    // A 24-bit sample read as the four bytes from its first, the byte after it shifted out:
    // one load instead of three. Every frame but the last has a byte after each sample.
    const auto wide = [](const std::uint8_t* bytes) {
      std::uint32_t word = 0;
      std::memcpy(&word, bytes, sizeof word);
      return static_cast<std::int32_t>(word << 8);
    };
    if (frames > 1) PeaksOfChannels<decltype(wide), WithPower>(frame, frames - 1, layout, Bytes, wide, out, power, sums);
    if (frames > 0) {
      PeaksOfChannels<decltype(read), WithPower>(frame + (frames - 1) * layout.BlockAlign, 1, layout, Bytes, read, out,
                                                 power, sums);
    }
  } else {
    PeaksOfChannels<decltype(read), WithPower>(frame, frames, layout, Bytes, read, out, power, sums);
  }
}

template <typename Float, bool WithPower>
void PeaksOfFloatFrames(const std::uint8_t* frame, std::int64_t frames, const PcmLayout& layout, SamplePeak* out,
                        double* power, std::int64_t* sums) {
  const auto read = [](const std::uint8_t* bytes) { return FloatSample32<Float>(bytes); };
  PeaksOfChannels<decltype(read), WithPower>(frame, frames, layout, static_cast<int>(sizeof(Float)), read, out, power,
                                             sums);
}

#if defined(__SSE2__)
// 16-bit samples eight at a time; with a channel count that divides eight, lane i of every
// vector holds channel i mod Channels, so the lanes fold back into channels at the end. The
// squares are taken of the even lanes and of the odd lanes apart (the other half masked to zero),
// so that each 32-bit sum holds the square of one lane, at most 2^30, before it is widened.
template <bool WithPower>
bool VectorPeaks16(const std::uint8_t* frame, std::int64_t frames, const PcmLayout& layout, SamplePeak* out,
                   double* power, std::int64_t* sampleSums) {
  constexpr int kLanes = 8;
  if (kLanes % layout.Channels != 0) return false;
  const std::int64_t samples = frames * layout.Channels;
  const std::int64_t vectorSamples = samples / (2 * kLanes) * (2 * kLanes);
  __m128i low0 = _mm_set1_epi16(std::numeric_limits<std::int16_t>::max());
  __m128i high0 = _mm_set1_epi16(std::numeric_limits<std::int16_t>::min());
  __m128i low1 = low0;
  __m128i high1 = high0;
  const __m128i zero = _mm_setzero_si128();
  const __m128i even = _mm_set1_epi32(0xFFFF);
  const __m128i odd = _mm_set1_epi32(static_cast<int>(0xFFFF0000u));
  // 64-bit sums of lanes {0, 2}, {4, 6}, {1, 3} and {5, 7}.
  __m128i evensLow = zero;
  __m128i evensHigh = zero;
  __m128i oddsLow = zero;
  __m128i oddsHigh = zero;
  // The samples themselves the same way: lane 2k of an even sum, lane 2k + 1 of an odd one, as
  // 32-bit sums moved to 64-bit ones before 2^15 vectors could overflow them.
  const __m128i evenOne = _mm_set1_epi32(1);
  const __m128i oddOne = _mm_set1_epi32(0x10000);
  __m128i evenSums = zero;
  __m128i oddSums = zero;
  std::array<std::int64_t, kLanes> laneSums{};
  const auto flushSums = [&] {
    std::array<std::int32_t, 4> evens{};
    std::array<std::int32_t, 4> odds{};
    _mm_storeu_si128(reinterpret_cast<__m128i*>(evens.data()), evenSums);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(odds.data()), oddSums);
    for (std::size_t k = 0; k < evens.size(); ++k) {
      laneSums[2 * k] += evens[k];
      laneSums[2 * k + 1] += odds[k];
    }
    evenSums = zero;
    oddSums = zero;
  };
  constexpr std::int64_t kFlushEvery = 1 << 14;  // vector pairs: 2^15 samples of 2^15 per lane
  std::int64_t unflushed = 0;
  const auto addSquares = [&](const __m128i v) {
    const __m128i evens = _mm_madd_epi16(v, _mm_and_si128(v, even));
    const __m128i odds = _mm_madd_epi16(v, _mm_and_si128(v, odd));
    evensLow = _mm_add_epi64(evensLow, _mm_unpacklo_epi32(evens, zero));
    evensHigh = _mm_add_epi64(evensHigh, _mm_unpackhi_epi32(evens, zero));
    oddsLow = _mm_add_epi64(oddsLow, _mm_unpacklo_epi32(odds, zero));
    oddsHigh = _mm_add_epi64(oddsHigh, _mm_unpackhi_epi32(odds, zero));
  };
  for (std::int64_t i = 0; i < vectorSamples; i += 2 * kLanes) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame + 2 * i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame + 2 * i + 16));
    low0 = _mm_min_epi16(low0, a);
    high0 = _mm_max_epi16(high0, a);
    low1 = _mm_min_epi16(low1, b);
    high1 = _mm_max_epi16(high1, b);
    if constexpr (WithPower) {
      addSquares(a);
      addSquares(b);
      evenSums = _mm_add_epi32(evenSums, _mm_add_epi32(_mm_madd_epi16(a, evenOne), _mm_madd_epi16(b, evenOne)));
      oddSums = _mm_add_epi32(oddSums, _mm_add_epi32(_mm_madd_epi16(a, oddOne), _mm_madd_epi16(b, oddOne)));
      if (++unflushed == kFlushEvery) {
        flushSums();
        unflushed = 0;
      }
    }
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
  if constexpr (WithPower) {
    constexpr std::array<int, 8> kLaneOf = {0, 2, 4, 6, 1, 3, 5, 7};
    std::array<std::uint64_t, 8> sums{};
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums.data()), evensLow);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums.data() + 2), evensHigh);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums.data() + 4), oddsLow);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums.data() + 6), oddsHigh);
    constexpr double kTo32BitScale = 65536.0 * 65536.0;  // a 16-bit square on the 32-bit scale
    for (std::size_t k = 0; k < sums.size(); ++k) {
      power[kLaneOf[k] % layout.Channels] += static_cast<double>(sums[k]) * kTo32BitScale;
    }
    flushSums();
    constexpr std::int64_t kTo32Bit = 65536;  // a 16-bit sample on the 32-bit scale
    for (int lane = 0; lane < kLanes; ++lane) {
      sampleSums[lane % layout.Channels] += laneSums[static_cast<std::size_t>(lane)] * kTo32Bit;
    }
  }
  const std::int64_t doneFrames = vectorSamples / layout.Channels;
  PeaksOfFrames<2, WithPower>(frame + doneFrames * layout.BlockAlign, frames - doneFrames, layout, out, power,
                              sampleSums);
  return true;
}
#endif

template <bool WithPower>
void PeaksOfBlock(const std::uint8_t* frame, std::int64_t frames, const PcmLayout& layout, SamplePeak* out,
                  double* power, std::int64_t* sums) {
  StartPeaks(layout.Channels, out);
  if (layout.Float) {
    if (layout.BytesPerSample == 8) {
      PeaksOfFloatFrames<double, WithPower>(frame, frames, layout, out, power, sums);
    } else {
      PeaksOfFloatFrames<float, WithPower>(frame, frames, layout, out, power, sums);
    }
    return;
  }
  switch (layout.BytesPerSample) {
    case 1: PeaksOfFrames<1, WithPower>(frame, frames, layout, out, power, sums); break;
    case 2:
#if defined(__SSE2__)
      if (VectorPeaks16<WithPower>(frame, frames, layout, out, power, sums)) break;
#endif
      PeaksOfFrames<2, WithPower>(frame, frames, layout, out, power, sums);
      break;
    case 3: PeaksOfFrames<3, WithPower>(frame, frames, layout, out, power, sums); break;
    default: PeaksOfFrames<4, WithPower>(frame, frames, layout, out, power, sums); break;
  }
}

// One buffer's share of a round: read, then reduced to block peaks on whichever core takes it.
struct BufferWork {
  std::vector<std::uint8_t> bytes;
  std::vector<SamplePeak> peaks;
  std::vector<float> power;  // empty unless the scan wants the blocks' mean squares
  std::vector<SampleMoments> moments;  // with power
  // Set by the calling thread before the round; the worker fills in the fields below it, and the
  // calling thread reads them afterwards.
  std::int64_t wantFrames = 0;
  std::int64_t gotFrames = 0;
  bool failed = false;
  int error = 0;  // the errno of a failed read
};

// The scan of both public entry points; the mean squares only when `withPower`.
ScanResult ScanBlocks(const PeakScan& scan, bool withPower, const MomentSink& sink, const std::atomic<bool>* cancel,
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
    if (withPower) work.power.resize(static_cast<std::size_t>(bufferBlocks));
    if (withPower) work.moments.resize(static_cast<std::size_t>(bufferBlocks * layout.Channels));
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
                        scan.FramesPerBlock, work.peaks, work.power, work.moments);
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
        sink(block, {work.peaks.data(), static_cast<std::size_t>(blocks * layout.Channels)},
             {work.power.data(), withPower ? static_cast<std::size_t>(blocks) : 0},
             {work.moments.data(), withPower ? static_cast<std::size_t>(blocks * layout.Channels) : 0});
        block += blocks;
        done += work.gotFrames;
        if (framesDone != nullptr) framesDone->store(done, std::memory_order_relaxed);
      }
      if (work.gotFrames < work.wantFrames) return ScanResult::EndOfFile;
    }
  }
  return ScanResult::Done;
}

}  // namespace

void ComputeBlockPeaks(std::span<const std::uint8_t> frames, const PcmLayout& layout, std::int64_t framesPerBlock,
                       std::span<SamplePeak> out, std::span<float> power, std::span<SampleMoments> moments) {
  constexpr double kFullScaleSquare = 2147483648.0 * 2147483648.0;
  const std::int64_t frameCount = static_cast<std::int64_t>(frames.size()) / layout.BlockAlign;
  const bool withPower = !power.empty() || !moments.empty();
  const auto channels = static_cast<std::size_t>(layout.Channels);
  std::vector<double> squares(withPower ? channels : 0);  // per channel
  std::vector<std::int64_t> sums(withPower ? channels : 0);
  std::int64_t block = 0;
  for (std::int64_t first = 0; first < frameCount; first += framesPerBlock, ++block) {
    const std::int64_t count = std::min(framesPerBlock, frameCount - first);
    const std::uint8_t* frame = frames.data() + first * layout.BlockAlign;
    SamplePeak* peaks = out.data() + block * layout.Channels;
    if (!withPower) {
      PeaksOfBlock<false>(frame, count, layout, peaks, nullptr, nullptr);
      continue;
    }
    std::fill(squares.begin(), squares.end(), 0.0);
    std::fill(sums.begin(), sums.end(), 0);
    PeaksOfBlock<true>(frame, count, layout, peaks, squares.data(), sums.data());
    if (!power.empty()) {
      power[static_cast<std::size_t>(block)] = static_cast<float>(
          *std::max_element(squares.begin(), squares.end()) / kFullScaleSquare / static_cast<double>(count));
    }
    if (!moments.empty()) {
      for (std::size_t channel = 0; channel < channels; ++channel) {
        moments[static_cast<std::size_t>(block) * channels + channel] = {
            static_cast<double>(sums[channel]) / static_cast<double>(count), squares[channel] / static_cast<double>(count)};
      }
    }
  }
}

ScanResult ScanBlockPeaks(const PeakScan& scan, const PeakSink& sink, const std::atomic<bool>* cancel,
                          std::atomic<std::int64_t>* framesDone) {
  return ScanBlocks(scan, false, [&](std::int64_t first, std::span<const SamplePeak> peaks, std::span<const float>,
                                     std::span<const SampleMoments>) { sink(first, peaks); },
                    cancel, framesDone);
}

ScanResult ScanBlockLevels(const PeakScan& scan, const LevelSink& sink, const std::atomic<bool>* cancel,
                           std::atomic<std::int64_t>* framesDone) {
  return ScanBlocks(scan, true, [&](std::int64_t first, std::span<const SamplePeak> peaks, std::span<const float> power,
                                    std::span<const SampleMoments>) { sink(first, peaks, power); },
                    cancel, framesDone);
}

ScanResult ScanBlockMoments(const PeakScan& scan, const MomentSink& sink, const std::atomic<bool>* cancel,
                            std::atomic<std::int64_t>* framesDone) {
  return ScanBlocks(scan, true, sink, cancel, framesDone);
}

}  // namespace k7
