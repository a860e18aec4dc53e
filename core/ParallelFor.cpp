#include "core/ParallelFor.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace k7 {
namespace {

// Set on the pool's workers for good and on a caller while its run lasts: a ParallelFor from
// inside a body runs on its own thread instead of waiting for the pool it is part of.
thread_local bool tInsideRun = false;

using IndexedBody = std::function<void(std::size_t)>;

// The cores this process may run on (taskset, a container's cpuset), not all the machine has.
unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

void RunHere(std::size_t count, const IndexedBody& body) {
  for (std::size_t i = 0; i < count; ++i) body(i);
}

class WorkerPool {
 public:
  WorkerPool() {
    const unsigned cores = UsableCores();
    for (unsigned i = 1; i < cores; ++i) workers_.emplace_back([this] { Work(); });
  }

  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Hands the indices to the workers and returns at once, holding the pool in `pool`; false
  // (holding nothing) where the calling thread is to make every call itself.
  bool Start(std::unique_lock<std::mutex>& pool, std::size_t count, const IndexedBody& body) {
    // Nested (this thread may hold the pool already), or while another thread has the pool.
    if (tInsideRun || workers_.empty() || count < 2) return false;
    pool = std::unique_lock(runMutex_, std::try_to_lock);
    if (!pool.owns_lock()) return false;
    tInsideRun = true;
    {
      std::lock_guard lock(mutex_);
      body_ = &body;
      count_ = count;
      next_.store(0);
      failure_ = nullptr;
      busy_ = workers_.size();
      ++generation_;
    }
    wake_.notify_all();
    return true;
  }

  // Takes the indices left (none when `help` is false), waits until every worker has let go of
  // `body`, also when a call threw, and gives the pool back; the first failure is returned.
  std::exception_ptr Finish(std::unique_lock<std::mutex>& pool, const IndexedBody& body, std::size_t count, bool help) {
    if (help) {
      Drain(body, count);
    } else {
      next_.store(count);
    }
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
    body_ = nullptr;
    tInsideRun = false;
    pool.unlock();
    return std::exchange(failure_, nullptr);
  }

 private:
  // Takes indices until none are left; the first exception stops the handing out.
  void Drain(const IndexedBody& body, std::size_t count) {
    for (std::size_t i = next_.fetch_add(1); i < count; i = next_.fetch_add(1)) {
      try {
        body(i);
      } catch (...) {
        std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
        next_.store(count);
      }
    }
  }

  void Work() {
    tInsideRun = true;
    std::uint64_t seen = 0;
    for (;;) {
      const IndexedBody* body = nullptr;
      std::size_t count = 0;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return generation_ != seen; });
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

  std::mutex runMutex_;  // held by the one caller the pool serves
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> workers_;
  const IndexedBody* body_ = nullptr;
  std::size_t count_ = 0;
  std::atomic<std::size_t> next_{0};
  std::exception_ptr failure_;
  std::size_t busy_ = 0;
  std::uint64_t generation_ = 0;
};

// Never destroyed: a reader its job has left to end on its own may still be using the pool,
// and a destructor would make the exit wait for it.
WorkerPool& Pool() {
  static WorkerPool& pool = *new WorkerPool;
  return pool;
}

}  // namespace

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body) {
  std::unique_lock<std::mutex> pool;
  if (!Pool().Start(pool, count, body)) {
    RunHere(count, body);
    return;
  }
  if (std::exception_ptr failure = Pool().Finish(pool, body, count, true)) std::rethrow_exception(failure);
}

ParallelRun::ParallelRun(std::size_t count, std::function<void(std::size_t)> body)
    : body_(std::move(body)), count_(count) {
  Pool().Start(pool_, count_, body_);
}

ParallelRun::~ParallelRun() {
  if (!finished_ && pool_.owns_lock()) Pool().Finish(pool_, body_, count_, false);
}

void ParallelRun::Finish() {
  finished_ = true;
  if (!pool_.owns_lock()) {
    RunHere(count_, body_);
    return;
  }
  if (std::exception_ptr failure = Pool().Finish(pool_, body_, count_, true)) std::rethrow_exception(failure);
}

}  // namespace k7
