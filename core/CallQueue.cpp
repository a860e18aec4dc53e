/*
 * Post appends under the mutex and signals; RunUntil moves one call out per pass, rechecking
 * `done` between calls.
 */
#include "core/CallQueue.h"

#include <utility>

namespace k7 {

void CallQueue::Post(std::function<void()> call) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
  }
  posted_.notify_one();
}

void CallQueue::RunUntil(const std::function<bool()>& done) {
  while (!done()) {
    std::function<void()> call;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      posted_.wait(lock, [this] { return !calls_.empty(); });
      call = std::move(calls_.front());
      calls_.pop_front();
    }
    // The lock is released by now, so the call may itself Post without deadlocking.
    call();
  }
}

}  // namespace k7
