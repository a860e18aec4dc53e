#pragma once
// Work that runs off its owner's thread (the window's, in the program) and hands its result
// back on that thread: start, progress, cancel, join, all in one place.
//
// Threads: the owner's thread creates the job and calls every member function; the work runs on
// a thread of the job's own, one at a time, and touches only what it was given (a snapshot of
// the header, rows, options it needs) and the job's JobProgress. Its result reaches the owner
// through a CallPoster, so the owner never locks anything to take it.
// Ownership: the job owns its thread. The poster must outlive the job. The work's captures are
// destroyed on either thread. A run is dropped when the next starts or the job is destroyed:
// its result never lands, even when its landing is already posted.
// Locks: none of the job's own; the poster keeps its queue's order under a lock of its own.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>

namespace k7 {

// Carries calls to the thread that owns the poster.
class CallPoster {
 public:
  virtual ~CallPoster() = default;
  // Any thread: `call` runs later on the owner's thread, after every call posted before it.
  virtual void Post(std::function<void()> call) = 0;
};

// What a run and its owner share: the owner asks it to stop, the work says how far it is, in
// units of its own (frames, bytes). Total is -1 until the work knows it.
struct JobProgress {
  std::atomic<bool> Cancel{false};
  std::atomic<std::int64_t> Done{0};
  std::atomic<std::int64_t> Total{-1};
};

class BackgroundJob {
 public:
  explicit BackgroundJob(CallPoster& poster) : poster_(poster) {}
  // Drops the run and waits for its thread, which ends at its next look at Cancel.
  ~BackgroundJob();
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  // Drops the run before (and waits for its thread), then runs `work(progress)` on a new
  // thread. Once it returns, `land(result)` runs on the owner's thread, after the thread has
  // ended; an exception the work raises is raised there instead, from the poster's call.
  template <typename Work, typename Land>
  void Start(Work work, Land land) {
    StartThread([work = std::move(work), land = std::move(land)](JobProgress& progress) mutable -> Landing {
      using Result = std::invoke_result_t<Work&, JobProgress&>;
      try {
        if constexpr (std::is_void_v<Result>) {
          work(progress);
          return [land = std::move(land)]() mutable { land(); };
        } else {
          // Held by a shared pointer so that a result that cannot be copied still fits a std::function.
          auto result = std::make_shared<Result>(work(progress));
          return [land = std::move(land), result]() mutable { land(std::move(*result)); };
        }
      } catch (...) {
        return [failure = std::current_exception()] { std::rethrow_exception(failure); };
      }
    });
  }

  // From Start until the result has landed or the run was dropped.
  bool Running() const { return current_ != nullptr; }
  // Asks the work to stop; what it returns still lands.
  void Cancel() { progress_.Cancel.store(true, std::memory_order_relaxed); }
  // Asks the work to stop and forgets it: its result never lands.
  void Drop();
  // Waits for the work's thread to end. Its result lands later, from the poster, unless
  // dropped meanwhile. Never while the work waits for the owner's thread.
  void Join();

  const JobProgress& progress() const { return progress_; }
  JobProgress& progress() { return progress_; }

 private:
  using Landing = std::function<void()>;
  // Owner's thread only: whether the run's landing is still wanted.
  struct Run {
    bool dropped = false;
  };

  void StartThread(std::function<Landing(JobProgress&)> body);

  CallPoster& poster_;
  JobProgress progress_;
  std::shared_ptr<Run> current_;
  std::thread thread_;
};

}  // namespace k7
