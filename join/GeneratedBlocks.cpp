#include "join/GeneratedBlocks.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "core/AtomicOutputFile.h"
#include "core/StagingBuffer.h"
#include "core/WorkProgress.h"

namespace k7 {
namespace {

// A buffer of generated blocks and the frame indices at its start and end.
struct Piece {
  std::uint8_t* bytes = nullptr;
  std::uint64_t blocks = 0;
  std::int64_t from = 0;
  std::int64_t to = 0;
};

// One thread for the whole write that fills the pieces handed to it, one at a time: a thread
// started per piece would cost as much as a piece's filling. The piece in hand and the failure
// are guarded by the mutex; the piece's bytes belong to the thread from Start to Wait.
class PieceFiller {
 public:
  using Fill = std::function<void(Piece& piece, std::int64_t from)>;

  explicit PieceFiller(Fill fill) : fill_(std::move(fill)), thread_([this] { Work(); }) {}
  PieceFiller(const PieceFiller&) = delete;
  PieceFiller& operator=(const PieceFiller&) = delete;
  // Lets the piece in hand be finished, then ends the thread.
  ~PieceFiller() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  // Starts filling `piece` from frame `from`; the piece before was waited for.
  void Start(Piece& piece, std::int64_t from) {
    {
      std::lock_guard lock(mutex_);
      piece_ = &piece;
      from_ = from;
    }
    changed_.notify_all();
  }

  // Waits for the piece started last; rethrows what its filling threw.
  void Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return piece_ == nullptr; });
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }

 private:
  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stop_ || piece_ != nullptr; });
      if (piece_ == nullptr) return;
      Piece& piece = *piece_;
      const std::int64_t from = from_;
      lock.unlock();
      std::exception_ptr failure;
      try {
        fill_(piece, from);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      failure_ = failure;
      piece_ = nullptr;
      changed_.notify_all();
    }
  }

  Fill fill_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Piece* piece_ = nullptr;
  std::int64_t from_ = 0;
  std::exception_ptr failure_;
  bool stop_ = false;
  std::thread thread_;  // last: it starts once the rest is built
};

}  // namespace

bool WriteGenerated(AtomicOutputFile& output, std::uint64_t wholeBlocks, std::size_t blockSize,
                    const BlockGenerator& generate, std::int64_t& index, std::vector<std::uint8_t>& lastBlock,
                    WorkProgress* progress) {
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
  std::uint64_t planned = 0;  // blocks handed to the generator
  const PieceFiller::Fill fill = [&](Piece& piece, std::int64_t from) {
    piece.blocks = std::min<std::uint64_t>(kGeneratedPieceBlocks, wholeBlocks - planned);
    planned += piece.blocks;
    piece.from = from;
    piece.to = from;
    generate(piece.bytes, static_cast<std::size_t>(piece.blocks) * blockSize, piece.to);
  };

  std::size_t slot = 0;
  fill(pieces[slot], index);
  std::optional<PieceFiller> filler;
  if (planned < wholeBlocks) filler.emplace(fill);
  for (;;) {
    Piece& piece = pieces[slot];
    const bool more = planned < wholeBlocks;
    if (more) filler->Start(pieces[1 - slot], piece.to);
    // Every whole block advances the index alike.
    const std::int64_t perBlock = (piece.to - piece.from) / static_cast<std::int64_t>(piece.blocks);
    // The last block is kept only where the writing ends, not copied block by block.
    const auto keep = [&](const std::uint8_t* bytes) { std::memcpy(lastBlock.data(), bytes, blockSize); };
    for (std::uint64_t block = 0; block < piece.blocks; ++block) {
      const std::uint8_t* bytes = piece.bytes + block * blockSize;
      output.Write(bytes, blockSize);
      index = piece.from + perBlock * static_cast<std::int64_t>(block + 1);
      const bool goOn = ReportAndGoOn(progress, static_cast<std::int64_t>(blockSize));
      if (!goOn || output.failed()) {
        keep(bytes);
        return goOn;  // the filler finishes its piece and ends
      }
    }
    if (!more) {
      keep(piece.bytes + (piece.blocks - 1) * blockSize);
      return true;
    }
    filler->Wait();
    slot = 1 - slot;
  }
}

}  // namespace k7
