#pragma once
// Work that runs off its owner's thread (the window's, in the program) and hands its result
// back on that thread: start, progress, cancel, drop, all in one place.
//
// Threads: the owner's thread creates the job and calls every member function; each run's work
// runs on a thread of its own and touches only what it was given (a snapshot of the header,
// rows, options it needs, or state shared with it) and the run's JobProgress. Its result reaches
// the owner through a CallPoster, so the owner never locks anything to take it.
// Ownership: a run's state (its JobProgress, whether it is still wanted) is shared by the job
// and the run's thread, which owns the work and its captures; the thread is detached. A run is
// dropped when the next starts or the job is destroyed, and never waited for: a work held up by
// a slow disk ends on its own later, touching only what it owns, and its result never lands,
// even when its landing is already posted. The poster must outlive the job, not the dropped
// runs: a run posts only while it is wanted. The work's captures are destroyed on either
// thread. A run still working when the process exits is not waited for; it holds nothing but
// its own captures and shared state (no Qt object, no static), so exit simply ends it.
// Locks: each run's `mutex` guards whether it still posts, and is held while it posts; the
// poster's queue lock is taken under it, never the other way round.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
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
  // Runs on each run's thread before its work: tests hold the work with it, as a stuck read
  // would. Set on the owners' thread (the window's, in the program), while no job starts.
  using WorkHook = std::function<void()>;
  static void SetWorkHook(WorkHook hook);

  explicit BackgroundJob(CallPoster& poster) : poster_(poster) {}
  // Drops the run; returns at once.
  ~BackgroundJob() { Drop(); }
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  // Drops the run before (without waiting for it), then runs `work(progress)` on a new thread.
  // Once it returns, `land(result)` runs on the owner's thread; an exception the work raises is
  // raised there instead, from the poster's call.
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
  bool Running() const { return run_->poster != nullptr; }
  // Asks the work to stop; what it returns still lands.
  void Cancel() { run_->progress.Cancel.store(true, std::memory_order_relaxed); }
  // Asks the work to stop and forgets it: its result never lands. Returns at once.
  void Drop();

  // The latest run's, still there once it has landed or was dropped. The owner's thread, and
  // that run's work.
  const JobProgress& progress() const { return run_->progress; }
  JobProgress& progress() { return run_->progress; }

 private:
  using Landing = std::function<void()>;
  using Body = std::function<Landing(JobProgress&)>;
  struct Run {
    JobProgress progress;
    std::mutex mutex;  // guards `poster` against the worker; the owner alone changes it
    // Where the run's landing goes; null before its start and once it has landed or was dropped.
    CallPoster* poster = nullptr;

    void StopPosting();
  };

  static void Work(const std::shared_ptr<Run>& run, const Body& body, const WorkHook& hook);
  void StartThread(Body body);

  CallPoster& poster_;
  std::shared_ptr<Run> run_ = std::make_shared<Run>();
};

}  // namespace k7
