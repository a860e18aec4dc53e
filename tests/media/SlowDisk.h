#pragma once
// A disk under the output's reader, slowed at will: it can hold the reader before a block until
// let go, and delay every block. The reader's hook shares it, so it lives as long as a reader
// that outlives the test's output.

#include <chrono>
#include <condition_variable>
#include <cstdint>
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
    lock.unlock();
    std::this_thread::sleep_for(delay);
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::chrono::milliseconds delay_{0};
  std::optional<std::int64_t> holdFrom_;
  bool holding_ = false;
};

}  // namespace k7::test
