#pragma once
// The writing of generated data (the sine, silence), with the generation of the next piece
// overlapped with the writes of the one before: while the output takes the blocks of one
// buffer, the workers fill the other, and the writing thread joins them once its writes are
// done, so that no more threads are busy than there are cores. Pieces hold several blocks, so
// that the workers are woken once per piece rather than once per block.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace k7 {

class AtomicOutputFile;
class WorkProgress;

// The blocks of one piece; two pieces of 262144-byte blocks fill the thread's staging MiB
// (core/StagingBuffer.h), which keeps a join's memory well under 8 MiB and still wakes the
// workers only once per half MiB.
inline constexpr std::size_t kGeneratedPieceBlocks = 2;

// Fills `bytes` bytes (whole frames) from frame index `index` on, advancing it.
using BlockGenerator = std::function<void(std::uint8_t* buffer, std::size_t bytes, std::int64_t& index)>;

// How a generator's bytes follow its index: each frame of `FrameBytes` bytes depends on its
// index alone and advances it by `IndexPerFrame`, so that runs of frames can be made apart.
struct GeneratedFrames {
  std::size_t FrameBytes = 1;
  std::int64_t IndexPerFrame = 0;
};

// Writes `wholeBlocks` blocks of `blockSize` bytes (whole `frames`) to `output` block by block,
// the blocks made by calls of `generate` on runs of whole frames, their bytes equal to those of
// one call per block. `generate` runs on this thread and on the workers (core/ParallelFor.h),
// several calls at a time, while this thread writes and reports; it must touch nothing this
// thread uses meanwhile, and every call returns before this does. The blocks are made in this
// thread's staging buffer, which nothing else may use meanwhile. `index` is the frame index
// after the blocks written (the write stops at the first block that fails; the output records
// it). `lastBlock` (blockSize bytes) ends holding the last block handed to the output (the one
// in hand at a stop or a failed write), as a block-by-block loop's buffer does, and is left as
// it was without one. Each block is reported to `progress`; false when it asked for a stop
// (after the block in hand), true otherwise.
bool WriteGenerated(AtomicOutputFile& output, std::uint64_t wholeBlocks, std::size_t blockSize,
                    GeneratedFrames frames, const BlockGenerator& generate, std::int64_t& index,
                    std::vector<std::uint8_t>& lastBlock, WorkProgress* progress);

}  // namespace k7
