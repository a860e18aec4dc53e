#pragma once
// Reads of a source's samples take turns: the player's read-ahead goes first, and the readers
// that only draw or analyse (the picture, the silence detection) read while it has all it
// wants, in pieces small enough that the player never waits long behind one. On a slow disk
// (a network share, a USB stick) this keeps the sound whole while the picture fills in, which
// the disk's own scheduler does not: most leave reading priorities aside.
//
// Threads: any. The player's reader holds a Priority while it reads; background readers call
// ReadInTurn, which waits only while a Priority is held whose reads are still wanted (a play
// given up while its reader hangs on its disk holds back no one), and never on the window's
// thread.
// Ownership: one for the process (Shared), never destroyed.
// Locks: `mutex_`, held only to keep the holders, to ask them whether they are given up and to
// wait; no other lock is taken while holding it (a holder's question takes none), and the test's
// hook runs with no lock held.

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace k7 {

class SourceReadTurns {
 public:
  // What a background reader reads at once: on a disk of 1 MB/s, 64 ms.
  static constexpr std::size_t kPieceBytes = 64 << 10;

  static SourceReadTurns& Shared();

  // While one lives, no background read starts, unless `givenUp` (asked from any thread, taking
  // no lock) says its reads are no longer wanted.
  class Priority {
   public:
    explicit Priority(SourceReadTurns& turns, std::function<bool()> givenUp = nullptr);
    ~Priority();
    Priority(const Priority&) = delete;
    Priority& operator=(const Priority&) = delete;

   private:
    friend class SourceReadTurns;
    bool Wanted() const { return !givenUp_ || !givenUp_(); }

    SourceReadTurns& turns_;
    const std::function<bool()> givenUp_;
  };

  // pread of `size` bytes at `offset` (fewer at the end of the file; -1 on error, errno set),
  // piece by piece, each once no Priority is held. Gives up waiting, with what it has read,
  // once `cancel` is set.
  ssize_t ReadInTurn(int fd, std::uint8_t* buffer, std::size_t size, std::int64_t offset,
                     const std::atomic<bool>* cancel = nullptr);

  // Called before each piece a background reader reads, with its size: tests put a slow disk
  // under the readers here. Set while no reader runs.
  using PieceHook = std::function<void(std::size_t bytes)>;
  void SetPieceHook(PieceHook hook) { pieceHook_ = std::move(hook); }

 private:
  // Returns once no Priority whose reads are wanted is held, or false once `cancel` is set.
  bool AwaitTurn(const std::atomic<bool>* cancel);

  std::mutex mutex_;
  std::condition_variable released_;
  std::vector<const Priority*> holders_;  // guarded by mutex_
  PieceHook pieceHook_;
};

}  // namespace k7
