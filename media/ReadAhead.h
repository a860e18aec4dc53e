#pragma once
// The output's reader: a thread of its own that reads the range of the current play from the
// sound file into that play's FrameRing, ahead of the sound server, so that a slow disk costs
// the server nothing but what the ring cannot cover.
//
// Threads: Begin and Cancel are called by the output's thread; Quit and the destructor by the
// thread that owns the output. Only the reader thread reads samples from a file handed to Begin,
// and the hook runs on it.
// Ownership: the reader thread shares its state (the pending job, the file, the ring) with this
// object. The destructor waits for it only briefly: a reader held up by the disk is left to end
// on its own, holding what it still reads from, and touching nothing else.
// Locks: `mutex_` of the shared state guards the job; while holding it, only a ring's Abandon is
// called. The reader holds no lock while it reads or waits for space.

#include <cstdint>
#include <functional>
#include <memory>

namespace k7 {

class FrameRing;
class SoundFile;

class ReadAhead {
 public:
  // Called on the reader thread before each block is read, with the first frame of the block.
  // Tests slow the disk down with it.
  using BlockHook = std::function<void(std::int64_t frame)>;

  // Frames read at once.
  static constexpr std::int64_t kBlockFrames = 4096;
  // The most the ring holds, as time and as memory: whichever is less.
  static constexpr std::int64_t kRingMicros = 2'000'000;
  static constexpr std::int64_t kRingBytes = 8 << 20;
  // The most channels a stream carries; a source with more is played as its first two.
  static constexpr int kMostStreamChannels = 32;
  static constexpr int kFoldedChannels = 2;

  explicit ReadAhead(BlockHook beforeBlock = nullptr);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  static int StreamChannels(int fileChannels) {
    return fileChannels > kMostStreamChannels ? kFoldedChannels : fileChannels;
  }

  // Starts reading frames [fromFrame, toFrame) of `file` into a new ring, which it returns; the
  // ring of the play before is abandoned. After Quit the ring is abandoned from the start.
  std::shared_ptr<FrameRing> Begin(std::shared_ptr<SoundFile> file, std::int64_t fromFrame, std::int64_t toFrame);
  // Abandons the current ring; the reader goes idle.
  void Cancel();
  // Abandons the current ring and ends the reader; returns at once.
  void Quit();

 private:
  struct Shared;
  static void Run(const std::shared_ptr<Shared>& shared);

  std::shared_ptr<Shared> shared_;
};

}  // namespace k7
