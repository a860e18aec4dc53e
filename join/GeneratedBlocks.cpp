#include "join/GeneratedBlocks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <future>

#include "core/AtomicOutputFile.h"
#include "core/WorkProgress.h"

namespace k7 {
namespace {

// A buffer of generated blocks and the frame indices at its start and end.
struct Piece {
  std::vector<std::uint8_t> bytes;
  std::uint64_t blocks = 0;
  std::int64_t from = 0;
  std::int64_t to = 0;
};

}  // namespace

bool WriteGenerated(AtomicOutputFile& output, std::uint64_t wholeBlocks, std::size_t blockSize,
                    const BlockGenerator& generate, std::int64_t& index, std::vector<std::uint8_t>& lastBlock,
                    WorkProgress* progress) {
  if (wholeBlocks == 0) return true;
  std::array<Piece, 2> pieces;
  for (Piece& piece : pieces) piece.bytes.resize(kGeneratedPieceBlocks * blockSize);
  std::uint64_t planned = 0;  // blocks handed to the generator
  const auto fill = [&](Piece& piece, std::int64_t from) {
    piece.blocks = std::min<std::uint64_t>(kGeneratedPieceBlocks, wholeBlocks - planned);
    planned += piece.blocks;
    piece.from = from;
    piece.to = from;
    generate(piece.bytes.data(), static_cast<std::size_t>(piece.blocks) * blockSize, piece.to);
  };

  std::size_t slot = 0;
  fill(pieces[slot], index);
  for (;;) {
    Piece& piece = pieces[slot];
    std::future<void> filling;
    if (planned < wholeBlocks) {
      filling = std::async(std::launch::async, [&fill, &next = pieces[1 - slot], from = piece.to] { fill(next, from); });
    }
    // Every whole block advances the index alike.
    const std::int64_t perBlock = (piece.to - piece.from) / static_cast<std::int64_t>(piece.blocks);
    for (std::uint64_t block = 0; block < piece.blocks; ++block) {
      const std::uint8_t* bytes = piece.bytes.data() + block * blockSize;
      output.Write(bytes, blockSize);
      index = piece.from + perBlock * static_cast<std::int64_t>(block + 1);
      if (!ReportAndGoOn(progress, static_cast<std::int64_t>(blockSize))) return false;  // `filling` joins
      if (output.failed()) return true;
      std::memcpy(lastBlock.data(), bytes, blockSize);
    }
    if (!filling.valid()) return true;
    filling.get();
    slot = 1 - slot;
  }
}

}  // namespace k7
