/*
 * Moves posted calls from a locked queue to the context's thread in time-limited turns; turnDue_
 * stays set from the first Post until EndTurn finds the queue empty, so turns never pile up.
 */
#include "ui/InOrderPoster.h"

#include <utility>

#include "session/EventGuard.h"

namespace k7 {

void InOrderPoster::Post(std::function<void()> call) {
  bool schedule = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
    schedule = !turnDue_;
    turnDue_ = true;
  }
  if (schedule) ScheduleTurn();
}

void InOrderPoster::Drop() {
  // Declared before the lock, so destroyed after its release: a captured object's destructor may
  // Post without deadlock.
  std::deque<std::function<void()>> dropped;
  const std::lock_guard<std::mutex> lock(mutex_);
  dropped.swap(calls_);
}

void InOrderPoster::ScheduleTurn() {
  QMetaObject::invokeMethod(&context_, [this] { RunTurn(); }, Qt::QueuedConnection);
}

void InOrderPoster::RunTurn() {
  // Leaves before `end` exists, so the outer turn's flags stay untouched.
  if (running_) return;
  running_ = true;
  // However the turn ends (the guard's own box may raise), so that the calls after it still run.
  struct End {
    InOrderPoster& poster;
    ~End() { poster.EndTurn(); }
  } end{*this};
  const auto until = std::chrono::steady_clock::now() + kTurnLength;
  // The clock is read after a call: one lasting 50 ms runs whole, then ends the turn.
  do {
    std::function<void()> call;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (calls_.empty()) return;
      call = std::move(calls_.front());
      calls_.pop_front();
    }
    RunGuarded(window_, call);
  } while (std::chrono::steady_clock::now() < until);
}

void InOrderPoster::EndTurn() {
  running_ = false;
  bool schedule = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Under one lock with turnDue_, so a concurrent Post is either counted here or sees the new
    // flag.
    schedule = !calls_.empty();
    turnDue_ = schedule;
  }
  if (schedule) ScheduleTurn();
}

}  // namespace k7
