/*
 * Runs ParallelFor and ParallelRun with bodies that write to atomics or sets on the test's own
 * frame, and reads those once the call, Finish or the destructor is over. A count read then is
 * final only if no worker is still inside a body, so the plain equality checks also test the
 * waiting. A deadlock would show as a test that hangs, not as a failed check.
 */
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/ParallelFor.h"

namespace k7 {
namespace {

TEST(ParallelFor, CallsEveryIndexOnce) {
  std::vector<std::atomic<int>> calls(1000);
  ParallelFor(calls.size(), [&](std::size_t i) { ++calls[i]; });
  for (const auto& count : calls) ASSERT_EQ(count.load(), 1);
}

TEST(ParallelFor, AnExceptionReachesTheCallerAfterEveryWorkerIsDone) {
  // Whether a worker is still busy when the exception leaves depends on scheduling, so the race
  // gets twenty tries.
  for (int round = 0; round < 20; ++round) {
    std::atomic<int> running{0};
    std::atomic<int> afterReturn{0};
    std::atomic<bool> returned{false};
    try {
      // The body lives on this frame; a worker still inside it after the throw would touch a dead frame.
      ParallelFor(64, [&](std::size_t i) {
        ++running;
        std::this_thread::yield();
        // The flag is set only in the catch block, so a count here means that a body was still
        // running after ParallelFor had thrown.
        if (returned) ++afterReturn;
        --running;
        // Nine of the 64 indices throw (3, 10, ... 59), perhaps on several threads at once. The
        // count goes down before the throw, or running could not return to 0.
        if (i % 7 == 3) throw std::runtime_error("piece " + std::to_string(i));
      });
      FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
      returned = true;
      // Which piece's exception arrives is left open; rfind from position 0 checks only that the
      // text starts with the prefix.
      EXPECT_EQ(std::string(error.what()).rfind("piece ", 0), 0u);
    }
    EXPECT_EQ(running.load(), 0);
    EXPECT_EQ(afterReturn.load(), 0);
  }
  // The workers are free again.
  std::atomic<int> total{0};
  ParallelFor(100, [&](std::size_t) { ++total; });
  EXPECT_EQ(total.load(), 100);
}

TEST(ParallelFor, NestedCallsFinish) {
  std::atomic<int> total{0};
  ParallelFor(8, [&](std::size_t) { ParallelFor(8, [&](std::size_t) { ++total; }); });
  EXPECT_EQ(total.load(), 64);
}

TEST(ParallelFor, CallsFromSeveralThreadsAtOnceFinish) {
  std::atomic<int> total{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < 50; ++round) ParallelFor(16, [&](std::size_t) { ++total; });
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(total.load(), 4 * 50 * 16);
}

TEST(ParallelRun, EveryIndexOnceWhileTheCallerWorksAndAFailureAtFinish) {
  for (const bool throws : {false, true}) {
    std::vector<std::atomic<int>> calls(500);
    ParallelRun run(calls.size(), [&](std::size_t i) {
      ++calls[i];
      if (throws && i == 250) throw std::runtime_error("piece");
    });
    // Meanwhile the caller counts as inside a body: its own ParallelFor keeps to its thread.
    std::set<std::thread::id> threads;
    // The set has no lock: it relies on the very rule under test, that these bodies stay on the
    // calling thread while run is alive.
    ParallelFor(64, [&](std::size_t) { threads.insert(std::this_thread::get_id()); });
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
    if (throws) {
      EXPECT_THROW(run.Finish(), std::runtime_error);
      // After a failure some indices may never be called, but none may be called twice.
      for (const auto& count : calls) ASSERT_LE(count.load(), 1);
    } else {
      run.Finish();
      for (const auto& count : calls) ASSERT_EQ(count.load(), 1);
    }
  }
}

TEST(ParallelRun, DestroyedUnfinishedStartsNoMoreAndWaitsForTheCallsUnderWay) {
  std::atomic<int> running{0};
  std::atomic<int> started{0};
  {
    // So many pieces that the destructor should come while most are still waiting.
    ParallelRun run(100000, [&](std::size_t) {
      ++running;
      ++started;
      std::this_thread::yield();
      --running;
    });
  }
  EXPECT_EQ(running.load(), 0);
  const int after = started.load();
  std::this_thread::yield();
  EXPECT_EQ(started.load(), after);
  // The workers serve the next run.
  std::atomic<int> total{0};
  ParallelFor(100, [&](std::size_t) { ++total; });
  EXPECT_EQ(total.load(), 100);
}

// In a fresh process (the death-test child runs this test alone), pinned to one core before
// the first call: every piece runs on the calling thread.
TEST(ParallelForDeathTest, KeepsToTheCoresTheProcessMayUse) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0) std::_Exit(2);
        std::mutex mutex;
        std::set<std::thread::id> threads;
        ParallelFor(256, [&](std::size_t) {
          // Should the pieces spread over several threads, the insertions must not race, so that
          // the child still reaches its exit code.
          std::lock_guard lock(mutex);
          threads.insert(std::this_thread::get_id());
        });
        std::_Exit(threads.size() == 1 && *threads.begin() == std::this_thread::get_id() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace k7
