#pragma once
// A CallPoster for an owner without an event loop (the tests of the jobs and their users): posted
// calls wait in a queue until the owner runs them.
//
// Threads: Post from any thread; RunUntil on the owner's thread only. Ownership: the queue owns
// the calls until they run; calls still queued when it goes are destroyed unrun. Locks: one
// mutex guards the queue, never held while a call runs.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "core/BackgroundJob.h"

namespace k7 {

class CallQueue : public CallPoster {
 public:
  void Post(std::function<void()> call) override;
  // Runs posted calls in order, waiting for the next one, until `done` holds (checked before
  // each wait).
  void RunUntil(const std::function<bool()>& done);

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> calls_;
};

}  // namespace k7
