#pragma once
// The frames of one play read ahead of the sound server: interleaved 16-bit frames in a ring of
// fixed capacity, written by the output's reader thread and taken by the server's client thread.
//
// Threads: one writer (Push, Finish: the reader thread), one taker (Take: the server's client
// thread, with the server's loop locked), and any thread may wait for the fill (AwaitFill: the
// output's thread) or Abandon. Take never waits and takes no lock: the indices are atomics, and
// each side only writes the frames between its own index and the other's.
// Ownership: shared by the reader, the stream that plays it and the output that starts the play;
// a ring belongs to one play and is dropped with it, never reused.
// Locks: `fillMutex_` only orders the writer's wake-up of AwaitFill; it is taken by nobody who
// holds another lock of the player.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace k7 {

class FrameRing {
 public:
  // Holds up to `capacityFrames` frames of `channels` samples each.
  FrameRing(int channels, std::int64_t capacityFrames);
  FrameRing(const FrameRing&) = delete;
  FrameRing& operator=(const FrameRing&) = delete;

  int channels() const { return channels_; }
  std::int64_t capacity() const { return capacity_; }
  // Frames written and not yet taken.
  std::int64_t Available() const;
  // Every frame of the play has been written: what is left in the ring is the rest of it.
  bool finished() const { return finished_.load(std::memory_order_acquire); }
  // The play was stopped or replaced: nobody waits for this ring any more.
  bool abandoned() const { return abandoned_.load(std::memory_order_acquire); }

  // Writer: whether `frames` fit now.
  bool HasSpace(std::int64_t frames) const { return capacity_ - Available() >= frames; }
  // Writer: waits until `frames` fit, or returns false once the ring is abandoned.
  bool AwaitSpace(std::int64_t frames) const;
  // Writer: appends `frames` frames from `samples`; they must fit.
  void Push(const std::int16_t* samples, std::int64_t frames);
  // Writer: no frame follows those written.
  void Finish();

  // Taker: moves up to `frames` frames into `out`; returns how many. Never waits.
  std::int64_t Take(std::int16_t* out, std::int64_t frames);

  // Waits until `frames` frames are available, the play is wholly written, the ring is
  // abandoned or `deadline` has come; returns whether the frames (or the whole rest) are there.
  bool AwaitFill(std::int64_t frames, std::chrono::steady_clock::time_point deadline) const;
  void Abandon();

 private:
  void WakeFillWaiters();

  const int channels_;
  const std::int64_t capacity_;
  std::vector<std::int16_t> samples_;
  // Frames written and taken since the start; the ring position is the count modulo capacity.
  std::atomic<std::int64_t> written_{0};
  std::atomic<std::int64_t> taken_{0};
  // Rung by Take and Abandon: the writer sleeps on it while the ring is full.
  mutable std::atomic<std::uint32_t> spaceBell_{0};
  std::atomic<bool> finished_{false};
  std::atomic<bool> abandoned_{false};
  mutable std::mutex fillMutex_;
  mutable std::condition_variable filled_;
};

}  // namespace k7
