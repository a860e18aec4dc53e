#pragma once
// A CallPoster whose calls run on the thread of `context` (the window's) strictly one after
// another: a call never starts while an earlier one is still running, even when that one keeps
// the event loop going inside it (a modal box). So a worker that posts a line, a box and a line
// sees them shown in that order, the second line once the box is dismissed, without waiting for
// any of them itself.
//
// Threads: Post from any thread; the calls run on the thread of `context`. Ownership: the
// poster owns the calls until they run; calls still queued when it goes are destroyed unrun.
// `context` must outlive the poster. Locks: one mutex guards the queue, never held while a
// call runs.

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

#include "core/BackgroundJob.h"

namespace k7 {

class InOrderPoster : public CallPoster {
 public:
  explicit InOrderPoster(QObject& context) : context_(context) {}
  void Post(std::function<void()> call) override;

 private:
  // Runs the queued calls in order; returns at once inside a call it is running, where the
  // run underway goes on with the rest once that call returns.
  void RunQueued();

  QObject& context_;
  std::mutex mutex_;
  std::deque<std::function<void()>> calls_;
  bool running_ = false;  // on the context's thread only
};

}  // namespace k7
