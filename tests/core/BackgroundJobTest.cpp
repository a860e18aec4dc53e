/*
 * Runs BackgroundJob through its whole life: work on a worker thread, then a landing, the callback
 * that takes the result, posted to the owner's queue. The test thread plays the owner. Where
 * timing matters it waits at a Gate until the worker is held, then opens, cancels, drops, restarts
 * or destroys. With CallQueue, landings happen inside RunUntil, so handshakes and not sleeps fix
 * the order of events; HeldCalls stands in where a landing must outlive its job.
 */
#include "core/BackgroundJob.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <thread>

#include "core/CallQueue.h"
#include "support/Gate.h"

namespace k7 {
namespace {

// Keeps posted calls until the test runs them, so that a landing can be held back.
class HeldCalls : public CallPoster {
 public:
  void Post(std::function<void()> call) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
    posted_.notify_all();
  }
  std::function<void()> WaitForCall() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate also covers a call posted before the wait began, whose notification is already
    // past.
    posted_.wait(lock, [this] { return !calls_.empty(); });
    std::function<void()> call = std::move(calls_.front());
    calls_.pop_front();
    return call;
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> calls_;
};

TEST(BackgroundJob, TheResultLandsOnTheOwnersThreadAfterTheWorkersHasEnded) {
  CallQueue owner;
  BackgroundJob job(owner);
  test::Gate gate;
  std::thread::id worker;
  std::optional<std::thread::id> landedOn;
  int result = 0;
  job.Start(
      [&](JobProgress& progress) {
        worker = std::this_thread::get_id();
        progress.Total = 10;
        progress.Done = 4;
        gate.Hold();
        return 42;
      },
      [&](int value) {
        landedOn = std::this_thread::get_id();
        result = value;
      });
  gate.WaitForArrivals();
  EXPECT_TRUE(job.Running());
  EXPECT_EQ(job.progress().Done.load(), 4);
  EXPECT_EQ(job.progress().Total.load(), 10);
  gate.Open();
  owner.RunUntil([&] { return !job.Running(); });
  EXPECT_EQ(result, 42);
  EXPECT_EQ(landedOn, std::this_thread::get_id());
  EXPECT_NE(worker, std::this_thread::get_id());
}

TEST(BackgroundJob, ACancelledRunStillLandsADroppedOneNever) {
  for (const bool drop : {false, true}) {
    CallQueue owner;
    BackgroundJob job(owner);
    test::Gate gate;
    // Empty means never landed, false landed after a cancel, true landed after an opening.
    std::optional<bool> landed;
    job.Start([&](JobProgress& progress) { return gate.Hold(&progress.Cancel); },
              [&](bool opened) { landed = opened; });
    gate.WaitForArrivals();
    if (drop) {
      job.Drop();
      job.Join();  // ends at once: the worker sees the cancel
      EXPECT_FALSE(job.Running());
      // A marker posted after the dropped landing: once it has run, so has the landing.
      bool markerRan = false;
      owner.Post([&] { markerRan = true; });
      owner.RunUntil([&] { return markerRan; });
      EXPECT_FALSE(landed.has_value());
    } else {
      job.Cancel();
      owner.RunUntil([&] { return !job.Running(); });
      EXPECT_EQ(landed, false) << "stopped by the cancel, not opened";
    }
  }
}

TEST(BackgroundJob, StartingAnotherDropsTheRunBefore) {
  CallQueue owner;
  BackgroundJob job(owner);
  test::Gate gate;
  std::vector<int> landed;
  job.Start([&](JobProgress& progress) { return gate.Hold(&progress.Cancel) ? 1 : -1; }, [&](int v) { landed.push_back(v); });
  gate.WaitForArrivals();
  // The held run would give -1 if it landed, and this one -2 if it still saw the earlier cancel,
  // so a lone 2 rules out both.
  job.Start([](JobProgress& progress) { return progress.Cancel.load() ? -2 : 2; }, [&](int v) { landed.push_back(v); });
  owner.RunUntil([&] { return !job.Running(); });
  EXPECT_EQ(landed, std::vector<int>{2});
}

// The landing posted by a job destroyed meanwhile does nothing (AddressSanitizer sees to any
// touch of the gone job).
TEST(BackgroundJob, ALandingThatArrivesAfterTheJobHasGoneDoesNothing) {
  HeldCalls owner;
  bool landed = false;
  auto job = std::make_unique<BackgroundJob>(owner);
  job->Start([](JobProgress&) { return 1; }, [&](int) { landed = true; });
  // The call is taken but not run, so the job is destroyed with its landing still pending.
  std::function<void()> landing = owner.WaitForCall();
  job.reset();
  landing();
  EXPECT_FALSE(landed);
}

TEST(BackgroundJob, DestroyingTheJobStopsAHeldWorkerAndWaitsForIt) {
  CallQueue owner;
  // The gate and the flag live outside the block because the worker uses both until the job's
  // destructor has waited for it. Nothing opens the gate, so only the cancel can end the hold.
  test::Gate gate;
  std::atomic<bool> ended{false};
  {
    BackgroundJob job(owner);
    job.Start(
        [&](JobProgress& progress) {
          gate.Hold(&progress.Cancel);
          ended = true;
        },
        [] {});
    gate.WaitForArrivals();
  }
  EXPECT_TRUE(ended);
}

TEST(BackgroundJob, AnErrorTheWorkRaisesIsRaisedOnTheOwnersThread) {
  CallQueue owner;
  BackgroundJob job(owner);
  bool landed = false;
  // The return type is spelled out because a body that only throws deduces void, which would not
  // fit a landing that takes an int.
  job.Start([](JobProgress&) -> int { throw std::runtime_error("disk gone"); }, [&](int) { landed = true; });
  try {
    owner.RunUntil([&] { return !job.Running(); });
    ADD_FAILURE() << "nothing raised";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "disk gone");
  }
  EXPECT_FALSE(landed);
}

}  // namespace
}  // namespace k7
