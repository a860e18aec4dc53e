#include "ui/InOrderPoster.h"

#include <utility>

namespace k7 {

void InOrderPoster::Post(std::function<void()> call) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
  }
  // One run per call posted: a run finding the queue empty (an earlier run took its call) does
  // nothing.
  QMetaObject::invokeMethod(&context_, [this] { RunQueued(); }, Qt::QueuedConnection);
}

void InOrderPoster::RunQueued() {
  if (running_) return;
  running_ = true;
  // Cleared however a call ends, so that a call that raises does not stop the calls after it.
  struct Clear {
    bool& running;
    ~Clear() { running = false; }
  } clear{running_};
  for (;;) {
    std::function<void()> call;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (calls_.empty()) return;
      call = std::move(calls_.front());
      calls_.pop_front();
    }
    call();
  }
}

}  // namespace k7
