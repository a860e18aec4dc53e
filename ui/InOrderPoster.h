#pragma once
// A CallPoster whose calls run on the thread of `context` (the window's) strictly one after
// another: a call never starts while an earlier one is still running, even when that one keeps
// the event loop going inside it (a modal box). So a worker that posts a line, a box and a line
// sees them shown in that order, the second line once the box is dismissed, without waiting for
// any of them itself. The calls run in turns of the event loop of at most kTurnLength each, so
// that a worker posting faster than the window carries its calls out never holds the window's
// thread for longer: input, painting and timers come between turns, and the lines of one turn
// are painted together.
//
// Each call runs under the event-loop guard: one that raises is an error box in `window`, as a
// handler's error is, and the calls after it run, for nothing raised may cross the event loop.
//
// Threads: Post from any thread; the calls run on the thread of `context`, and Drop is called
// there. Ownership: the poster owns the calls until they run; calls still queued when it goes,
// or when they are dropped, are destroyed unrun. `context` and `window` (the window's own
// toolkit, called on the thread of `context` only) must outlive the poster. Locks: one mutex
// guards the queue and whether a turn is due, never held while a call runs.

#include <QObject>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>

#include "core/BackgroundJob.h"
#include "core/WindowPosts.h"

namespace k7 {

class InOrderPoster : public CallPoster {
 public:
  // Well within the tenth of a second in which the window seems to answer at once; long enough
  // that a turn carries a few hundred log lines.
  static constexpr std::chrono::milliseconds kTurnLength{10};

  InOrderPoster(QObject& context, WindowPosts& window) : context_(context), window_(window) {}
  void Post(std::function<void()> call) override;
  // Destroys the calls not yet run; a call running now goes on to its end.
  void Drop();

 private:
  // Asks the event loop for a turn.
  void ScheduleTurn();
  // Runs the calls queued, one after another, until none is left or the turn has lasted
  // kTurnLength. Inside a call it is running (a box) it does nothing: the turn holding that call
  // goes on once the call returns.
  void RunTurn();
  // After a turn: the next when calls wait, none otherwise.
  void EndTurn();

  QObject& context_;
  WindowPosts& window_;
  std::mutex mutex_;
  std::deque<std::function<void()>> calls_;
  bool turnDue_ = false;  // a turn is asked for or running; under `mutex_`
  bool running_ = false;  // a turn is running; on the context's thread only
};

}  // namespace k7
