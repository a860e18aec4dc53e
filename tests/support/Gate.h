#pragma once
// Holds a worker at a point of the test's choosing: the worker arrives and waits until the test
// opens the gate, or until its job asks it to stop; the test can wait for it to arrive.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace k7::test {

class Gate {
 public:
  // On the worker. True when opened, false when `cancel` stopped the wait.
  bool Hold(const std::atomic<bool>* cancel = nullptr) {
    std::unique_lock<std::mutex> lock(mutex_);
    ++arrived_;
    changed_.notify_all();
    // The job's cancel flag notifies no one: it is looked at every millisecond.
    while (!open_) {
      if (cancel != nullptr && cancel->load()) return false;
      changed_.wait_for(lock, std::chrono::milliseconds(1));
    }
    return true;
  }
  // On the test's thread: returns once `count` workers have arrived in all.
  void WaitForArrivals(int count = 1) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return arrived_ >= count; });
  }
  void Open() {
    const std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int arrived_ = 0;
  bool open_ = false;
};

}  // namespace k7::test
