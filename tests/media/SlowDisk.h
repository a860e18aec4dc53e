#pragma once
// A disk under the output's reader, slowed at will: it can hold the reader before a block until
// let go, delay every block, or serve every read at a given rate, one at a time, the output's
// blocks and the background readers' pieces alike, as one slow disk under all of them. The
// hooks share it, so it lives as long as a reader that outlives the test's output.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "media/ReadAhead.h"

namespace k7::test {

class SlowDisk : public std::enable_shared_from_this<SlowDisk> {
 public:
  static std::shared_ptr<SlowDisk> Make() { return std::make_shared<SlowDisk>(); }

  ReadAhead::BlockHook Hook() {
    return [disk = shared_from_this()](std::int64_t frame) { disk->BeforeBlock(frame); };
  }

  // The output's blocks are `blockBytes` each, and every read takes its share of `bytesPerSecond`.
  void ServeAt(std::int64_t bytesPerSecond, std::size_t blockBytes) {
    std::lock_guard lock(mutex_);
    bytesPerSecond_ = bytesPerSecond;
    blockBytes_ = blockBytes;
  }
  // For SourceReadTurns::SetPieceHook: the background readers' pieces on the same disk.
  std::function<void(std::size_t)> PieceHook() {
    return [disk = shared_from_this()](std::size_t bytes) { disk->Serve(bytes); };
  }

  void DelayEveryBlock(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    delay_ = delay;
  }
  // Holds the reader before the first block it reads from `frame` on.
  void HoldFrom(std::int64_t frame) {
    std::lock_guard lock(mutex_);
    holdFrom_ = frame;
  }
  bool holding() const {
    std::lock_guard lock(mutex_);
    return holding_;
  }
  void AwaitHolding() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return holding_; });
  }
  void LetGo() {
    {
      std::lock_guard lock(mutex_);
      holdFrom_.reset();
    }
    changed_.notify_all();
  }

 private:
  void BeforeBlock(std::int64_t frame) {
    std::unique_lock lock(mutex_);
    if (holdFrom_ && frame >= *holdFrom_) {
      holding_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return !holdFrom_; });
      holding_ = false;
    }
    const std::chrono::milliseconds delay = delay_;
    const std::size_t blockBytes = blockBytes_;
    lock.unlock();
    std::this_thread::sleep_for(delay);
    Serve(blockBytes);
  }

  // One read at a time, each as long as the rate makes it.
  void Serve(std::size_t bytes) {
    std::int64_t rate = 0;
    {
      std::lock_guard lock(mutex_);
      rate = bytesPerSecond_;
    }
    if (rate == 0 || bytes == 0) return;
    std::lock_guard busy(busy_);
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<std::int64_t>(bytes) * 1'000'000 / rate));
  }

  mutable std::mutex mutex_;
  std::mutex busy_;  // held by the read being served
  std::condition_variable changed_;
  std::chrono::milliseconds delay_{0};
  std::optional<std::int64_t> holdFrom_;
  bool holding_ = false;
  std::int64_t bytesPerSecond_ = 0;  // 0: reads cost nothing but the delay
  std::size_t blockBytes_ = 0;
};

}  // namespace k7::test
