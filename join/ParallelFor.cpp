/*
 * Spreads one job's indices over a fixed set of threads and the caller through a shared atomic
 * counter. Run publishes the job under mutex_, raises generation_ and wakes the workers, then
 * drains indices itself. Each worker drains too and counts itself out of busy_; Run returns when
 * that reaches 0.
 */
#include "join/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace k7 {
namespace {

class WorkerPool {
 public:
  WorkerPool() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Counting starts at 1 because the calling thread also works: 8 cores give 7 workers, and a
    // single core gives none, so Run loops inline.
    for (unsigned i = 1; i < cores; ++i) workers_.emplace_back([this] { Work(); });
  }

  ~WorkerPool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  void Run(std::size_t count, const std::function<void(std::size_t)>& body) {
    std::lock_guard runLock(runMutex_);
    if (workers_.empty() || count < 2) {
      for (std::size_t i = 0; i < count; ++i) body(i);
      return;
    }
    {
      std::lock_guard lock(mutex_);
      body_ = &body;
      count_ = count;
      next_.store(0);
      // Every worker must check in, even one that finds no index left, since each holds a pointer
      // to the caller's body until then.
      busy_ = workers_.size();
      ++generation_;
    }
    wake_.notify_all();
    Drain(body, count);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
    body_ = nullptr;
  }

 private:
  void Drain(const std::function<void(std::size_t)>& body, std::size_t count) {
    for (std::size_t i = next_.fetch_add(1); i < count; i = next_.fetch_add(1)) body(i);
  }

  void Work() {
    std::uint64_t seen = 0;
    for (;;) {
      const std::function<void(std::size_t)>* body = nullptr;
      std::size_t count = 0;
      {
        std::unique_lock lock(mutex_);
        // Comparing generations lets a worker that was not yet waiting at the notification still
        // see the job, and keeps it from taking the same job twice.
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        body = body_;
        count = count_;
      }
      Drain(*body, count);
      {
        std::lock_guard lock(mutex_);
        --busy_;
      }
      done_.notify_one();
    }
  }

  std::mutex runMutex_;  // one Run at a time
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> workers_;
  const std::function<void(std::size_t)>* body_ = nullptr;
  std::size_t count_ = 0;
  std::atomic<std::size_t> next_{0};
  std::size_t busy_ = 0;
  std::uint64_t generation_ = 0;
  bool stopping_ = false;
};

}  // namespace

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body) {
  static WorkerPool pool;
  pool.Run(count, body);
}

}  // namespace k7
