#include "core/SourceReadTurns.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

namespace k7 {
namespace {
// How often a waiting reader looks at its cancel flag and at the holders given up.
constexpr auto kCancelLook = std::chrono::milliseconds(20);
}  // namespace

SourceReadTurns& SourceReadTurns::Shared() {
  // Never destroyed: a reader left to a hung disk may still let go of its turn at the exit.
  static SourceReadTurns* const turns = new SourceReadTurns;
  return *turns;
}

SourceReadTurns::Priority::Priority(SourceReadTurns& turns, std::function<bool()> givenUp)
    : turns_(turns), givenUp_(std::move(givenUp)) {
  std::lock_guard lock(turns_.mutex_);
  turns_.holders_.push_back(this);
}

SourceReadTurns::Priority::~Priority() {
  {
    std::lock_guard lock(turns_.mutex_);
    turns_.holders_.erase(std::find(turns_.holders_.begin(), turns_.holders_.end(), this));
  }
  turns_.released_.notify_all();
}

bool SourceReadTurns::AwaitTurn(const std::atomic<bool>* cancel) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return false;
    if (std::none_of(holders_.begin(), holders_.end(), [](const Priority* holder) { return holder->Wanted(); })) {
      return true;
    }
    // A holder given up says so to no one: it is asked again at the next look.
    released_.wait_for(lock, kCancelLook);
  }
}

ssize_t SourceReadTurns::ReadInTurn(int fd, std::uint8_t* buffer, std::size_t size, std::int64_t offset,
                                    const std::atomic<bool>* cancel) {
  std::size_t done = 0;
  while (done < size) {
    if (!AwaitTurn(cancel)) break;
    const std::size_t piece = std::min(kPieceBytes, size - done);
    if (pieceHook_) pieceHook_(piece);
    const ssize_t got = pread(fd, buffer + done, piece, offset + static_cast<std::int64_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace k7
