/*
 * Hands audio frames from one thread to another through two running counts whose difference is the
 * fill. Push copies samples in and then publishes written_; Take copies them out and then
 * publishes taken_, which frees their slots. A writer short of room sleeps on an atomic counter,
 * while AwaitFill sleeps on a condition variable.
 */
#include "media/FrameRing.h"

#include <algorithm>

namespace k7 {

// A capacity below 1 becomes 1, so the modulo in Push and Take never divides by zero.
FrameRing::FrameRing(int channels, std::int64_t capacityFrames)
    : channels_(channels),
      capacity_(std::max<std::int64_t>(1, capacityFrames)),
      samples_(static_cast<std::size_t>(capacity_ * channels)) {}

std::int64_t FrameRing::Available() const {
  return written_.load(std::memory_order_acquire) - taken_.load(std::memory_order_acquire);
}

// A request larger than the capacity can never fit and returns only on Abandon.
bool FrameRing::AwaitSpace(std::int64_t frames) const {
  for (;;) {
    // Read before the test: a Take or Abandon after it changes the bell, so the wait returns.
    const std::uint32_t bell = spaceBell_.load(std::memory_order_acquire);
    if (abandoned()) return false;
    if (HasSpace(frames)) return true;
    spaceBell_.wait(bell, std::memory_order_acquire);
  }
}

void FrameRing::Push(const std::int16_t* samples, std::int64_t frames) {
  const std::int64_t written = written_.load(std::memory_order_relaxed);
  const std::int64_t at = written % capacity_;
  // With capacity 8, written 6 and 4 frames, two go to slots 6 and 7 and two wrap to 0 and 1.
  const std::int64_t first = std::min(frames, capacity_ - at);
  std::copy_n(samples, first * channels_, samples_.begin() + at * channels_);
  std::copy_n(samples + first * channels_, (frames - first) * channels_, samples_.begin());
  written_.store(written + frames, std::memory_order_release);
  WakeFillWaiters();
}

void FrameRing::Finish() {
  finished_.store(true, std::memory_order_release);
  WakeFillWaiters();
}

std::int64_t FrameRing::Take(std::int16_t* out, std::int64_t frames) {
  const std::int64_t taken = taken_.load(std::memory_order_relaxed);
  const std::int64_t count = std::min(frames, written_.load(std::memory_order_acquire) - taken);
  if (count <= 0) return 0;
  const std::int64_t at = taken % capacity_;
  const std::int64_t first = std::min(count, capacity_ - at);
  std::copy_n(samples_.begin() + at * channels_, first * channels_, out);
  std::copy_n(samples_.begin(), (count - first) * channels_, out + first * channels_);
  // Stored before the bell rings, so a woken writer's new test sees the freed room.
  taken_.store(taken + count, std::memory_order_release);
  spaceBell_.fetch_add(1, std::memory_order_release);
  spaceBell_.notify_one();
  return count;
}

bool FrameRing::AwaitFill(std::int64_t frames, std::chrono::steady_clock::time_point deadline) const {
  std::unique_lock lock(fillMutex_);
  const auto there = [&] { return Available() >= frames || finished(); };
  filled_.wait_until(lock, deadline, [&] { return there() || abandoned(); });
  // Tested again because the wait also ends on abandonment or the deadline, when the frames may
  // still be there.
  return there();
}

void FrameRing::Abandon() {
  abandoned_.store(true, std::memory_order_release);
  spaceBell_.fetch_add(1, std::memory_order_release);
  spaceBell_.notify_all();
  WakeFillWaiters();
}

void FrameRing::WakeFillWaiters() {
  // Taken and let go so that a waiter between its test and its wait cannot miss the news.
  { std::lock_guard lock(fillMutex_); }
  filled_.notify_all();
}

}  // namespace k7
