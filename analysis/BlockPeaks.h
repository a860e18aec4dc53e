#pragma once
// The lowest and highest sample of each channel over consecutive blocks of frames: the one pass
// over the samples that both the waveform summary and silence detection are built on.
// Samples are on the full signed 32-bit scale of ReadSample32.

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>

#include "analysis/PcmLayout.h"

namespace k7 {

struct SamplePeak {
  std::int32_t Min = 0;
  std::int32_t Max = 0;
};

// One channel's samples over a block: their mean and mean square, on the scale of the peaks.
struct SampleMoments {
  double Mean = 0;
  double MeanSquare = 0;
};

// Peaks of the whole frames in `frames` (a multiple of layout.BlockAlign bytes), block by block
// of `framesPerBlock` frames; the last block may be shorter. `out` receives, per block, one
// SamplePeak per channel, and must hold ceil(frameCount / framesPerBlock) × Channels entries.
// `power`, when not empty, receives one entry per block: the mean square of the samples of its
// loudest channel, full scale 1.0 (a full-scale square wave), as the peaks are the loudest
// channel's: a sound in one channel of many is not diluted by the quiet ones. `moments`, when
// not empty, receives per block one SampleMoments per channel.
void ComputeBlockPeaks(std::span<const std::uint8_t> frames, const PcmLayout& layout, std::int64_t framesPerBlock,
                       std::span<SamplePeak> out, std::span<float> power = {}, std::span<SampleMoments> moments = {});

struct PeakScan {
  int Fd = -1;                  // read with pread; the caller keeps it open
  std::int64_t DataStart = 0;   // byte offset of frame 0
  std::int64_t FirstFrame = 0;  // the scan covers [FirstFrame, FirstFrame + FrameCount)
  std::int64_t FrameCount = 0;
  PcmLayout Layout;
  std::int64_t FramesPerBlock = 1;
};

// Called with the index of the first block it holds (counted from FirstFrame) and the peaks of
// one or more whole blocks, Channels entries per block, in order.
using PeakSink = std::function<void(std::int64_t firstBlock, std::span<const SamplePeak> peaks)>;
// The same with the mean square of each block (one entry per block, as ComputeBlockPeaks).
using LevelSink = std::function<void(std::int64_t firstBlock, std::span<const SamplePeak> peaks,
                                     std::span<const float> power)>;
// The same with each channel's moments of each block as well (Channels entries per block).
using MomentSink = std::function<void(std::int64_t firstBlock, std::span<const SamplePeak> peaks,
                                      std::span<const float> power, std::span<const SampleMoments> moments)>;

enum class ScanResult { Done, EndOfFile, Cancelled, ReadError };

// Streams the range through a fixed buffer, block by block. Stops early when `cancel` becomes
// true (checked between buffers), at the end of the file (the last, partial block is still
// reported) or on a read error, errno then telling why. `framesDone`, when given, follows the
// frames scanned so far.
ScanResult ScanBlockPeaks(const PeakScan& scan, const PeakSink& sink, const std::atomic<bool>* cancel = nullptr,
                          std::atomic<std::int64_t>* framesDone = nullptr);
// ScanBlockPeaks with the blocks' mean squares as well.
ScanResult ScanBlockLevels(const PeakScan& scan, const LevelSink& sink, const std::atomic<bool>* cancel = nullptr,
                           std::atomic<std::int64_t>* framesDone = nullptr);
// ScanBlockLevels with the channels' moments as well.
ScanResult ScanBlockMoments(const PeakScan& scan, const MomentSink& sink, const std::atomic<bool>* cancel = nullptr,
                            std::atomic<std::int64_t>* framesDone = nullptr);

}  // namespace k7
