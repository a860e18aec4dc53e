#include "core/BackgroundJob.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

#include "core/CallQueue.h"
#include "core/ParallelFor.h"
#include "support/Farewell.h"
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

TEST(BackgroundJob, ACancelledRunStillLands) {
  CallQueue owner;
  BackgroundJob job(owner);
  test::Gate gate;
  std::optional<bool> landed;
  job.Start([&](JobProgress& progress) { return gate.Hold(&progress.Cancel); }, [&](bool opened) { landed = opened; });
  gate.WaitForArrivals();
  job.Cancel();
  owner.RunUntil([&] { return !job.Running(); });
  EXPECT_EQ(landed, false) << "stopped by the cancel, not opened";
}

enum class Leaving { Drop, StartAnother, DestroyTheJob };

// A work held as by a stuck read, deaf to the cancel: leaving it returns at once, the work ends
// on its own once let go, and its result never lands. The job lives on the heap, so that
// AddressSanitizer sees any touch of it by the worker after it has gone.
TEST(BackgroundJob, LeavingAHeldRunReturnsAtOnceAndItsResultNeverLands) {
  for (const Leaving leaving : {Leaving::Drop, Leaving::StartAnother, Leaving::DestroyTheJob}) {
    SCOPED_TRACE(static_cast<int>(leaving));
    CallQueue owner;
    auto job = std::make_unique<BackgroundJob>(owner);
    auto gate = std::make_shared<test::Gate>();
    std::promise<void> workGone;
    std::vector<int> landed;
    job->Start([gate, farewell = std::make_shared<test::Farewell>(workGone)](JobProgress&) { return gate->Hold() ? 1 : -1; },
               [&](int value) { landed.push_back(value); });
    gate->WaitForArrivals();
    switch (leaving) {
      case Leaving::Drop:
        job->Drop();
        EXPECT_FALSE(job->Running());
        break;
      case Leaving::StartAnother:
        // The new run's cancel is its own, not the dropped one's.
        job->Start([](JobProgress& progress) { return progress.Cancel.load() ? -2 : 2; },
                   [&](int value) { landed.push_back(value); });
        owner.RunUntil([&] { return !job->Running(); });
        break;
      case Leaving::DestroyTheJob:
        job.reset();
        break;
    }
    gate->Open();
    ASSERT_EQ(workGone.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    // A marker posted after the work's thread has ended: once it has run, so has any landing.
    bool markerRan = false;
    owner.Post([&] { markerRan = true; });
    owner.RunUntil([&] { return markerRan; });
    EXPECT_EQ(landed, leaving == Leaving::StartAnother ? std::vector<int>{2} : std::vector<int>{});
  }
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

TEST(BackgroundJob, DestroyingTheJobStopsAWorkerThatLooksAtTheCancel) {
  CallQueue owner;
  test::Gate gate;
  std::promise<bool> opened;
  {
    BackgroundJob job(owner);
    job.Start([&](JobProgress& progress) { opened.set_value(gate.Hold(&progress.Cancel)); }, [] {});
    gate.WaitForArrivals();
  }
  EXPECT_FALSE(opened.get_future().get());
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

// In a fresh process (the death-test child runs this test alone): a run left to end on its own
// while it reads through the shared workers, as a summary does, does not hold up the exit.
TEST(BackgroundJobDeathTest, TheProcessExitsWithoutWaitingForAnAbandonedRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CallQueue owner;
        auto job = std::make_unique<BackgroundJob>(owner);
        // Left to the threads that still use it when the process ends.
        auto& arrived = *new std::atomic<int>(0);
        job->Start(
            [&arrived](JobProgress&) {
              ParallelFor(2, [&arrived](std::size_t) {
                ++arrived;
                arrived.notify_all();
                // Far longer than an exit takes: an exit that waited for the read ends here.
                std::this_thread::sleep_for(std::chrono::seconds(60));
                std::_Exit(1);
              });
            },
            [] {});
        // Both held at once, so one of them on a worker of the pool (the job's thread holds one).
        for (int seen = arrived.load(); seen < 2; seen = arrived.load()) arrived.wait(seen);
        job.reset();
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace k7
