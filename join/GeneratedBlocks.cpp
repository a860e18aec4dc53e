#include "join/GeneratedBlocks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "core/AtomicOutputFile.h"
#include "core/ParallelFor.h"
#include "core/StagingBuffer.h"
#include "core/WorkProgress.h"

namespace k7 {
namespace {

// The bytes one taking of work makes: small enough that the writing thread, joining late, still
// finds a share, large enough that the taking costs nothing beside the making.
constexpr std::size_t kGeneratedPartBytes = 16384;

// A buffer of generated blocks and the frame indices at its start and end.
struct Piece {
  std::uint8_t* bytes = nullptr;
  std::uint64_t blocks = 0;
  std::int64_t from = 0;
  std::int64_t to = 0;
};

}  // namespace

bool WriteGenerated(AtomicOutputFile& output, std::uint64_t wholeBlocks, std::size_t blockSize,
                    GeneratedFrames frames, const BlockGenerator& generate, std::int64_t& index,
                    std::vector<std::uint8_t>& lastBlock, WorkProgress* progress) {
  if (wholeBlocks == 0) return true;
  // The two pieces in this thread's staging buffer where they fit, so that a process that also
  // copies holds one MiB for both.
  const std::size_t pieceBytes = kGeneratedPieceBlocks * blockSize;
  std::uint8_t* memory = 2 * pieceBytes <= kStagingBytes ? ThreadStagingBuffer() : nullptr;
  std::vector<std::uint8_t> own;
  if (memory == nullptr) {
    own.resize(2 * pieceBytes);
    memory = own.data();
  }
  std::array<Piece, 2> pieces;
  pieces[0].bytes = memory;
  pieces[1].bytes = memory + pieceBytes;
  const std::int64_t perBlock = static_cast<std::int64_t>(blockSize / frames.FrameBytes) * frames.IndexPerFrame;
  const std::size_t partBytes =
      std::max(frames.FrameBytes, kGeneratedPartBytes - kGeneratedPartBytes % frames.FrameBytes);
  std::uint64_t planned = 0;  // blocks handed to the generator
  const auto plan = [&](Piece& piece, std::int64_t from) {
    piece.blocks = std::min<std::uint64_t>(kGeneratedPieceBlocks, wholeBlocks - planned);
    planned += piece.blocks;
    piece.from = from;
    piece.to = from + perBlock * static_cast<std::int64_t>(piece.blocks);
  };
  const auto parts = [&](const Piece& piece) {
    return (static_cast<std::size_t>(piece.blocks) * blockSize + partBytes - 1) / partBytes;
  };
  const auto fill = [&generate, &frames, partBytes, blockSize](const Piece& piece, std::size_t part) {
    const std::size_t at = part * partBytes;
    const std::size_t bytes = std::min(partBytes, static_cast<std::size_t>(piece.blocks) * blockSize - at);
    std::int64_t from = piece.from + static_cast<std::int64_t>(at / frames.FrameBytes) * frames.IndexPerFrame;
    generate(piece.bytes + at, bytes, from);
  };

  std::size_t slot = 0;
  plan(pieces[slot], index);
  ParallelFor(parts(pieces[slot]), [&](std::size_t part) { fill(pieces[slot], part); });
  for (;;) {
    const Piece& piece = pieces[slot];
    // The next piece is made by the workers while this thread writes; unfinished at a return,
    // it stops at the parts under way.
    std::optional<ParallelRun> next;
    if (planned < wholeBlocks) {
      Piece& following = pieces[1 - slot];
      plan(following, piece.to);
      next.emplace(parts(following), [&fill, &following](std::size_t part) { fill(following, part); });
    }
    // The last block is kept only where the writing ends, not copied block by block.
    const auto keep = [&](const std::uint8_t* bytes) { std::memcpy(lastBlock.data(), bytes, blockSize); };
    for (std::uint64_t block = 0; block < piece.blocks; ++block) {
      const std::uint8_t* bytes = piece.bytes + block * blockSize;
      output.Write(bytes, blockSize);
      index = piece.from + perBlock * static_cast<std::int64_t>(block + 1);
      const bool goOn = ReportAndGoOn(progress, static_cast<std::int64_t>(blockSize));
      if (!goOn || output.failed()) {
        keep(bytes);
        return goOn;
      }
    }
    if (!next) {
      keep(piece.bytes + (piece.blocks - 1) * blockSize);
      return true;
    }
    next->Finish();
    slot = 1 - slot;
  }
}

}  // namespace k7
