#pragma once
// Runs one piece of long work at a time (a split, a join, a list-file save) on a worker
// thread, so that the window keeps painting, playing and answering while it lasts. The work
// shows what it does through a UiThreadToolkit, which posts every call and never waits for the
// window; an error it raises is reported as the event-loop guard reports one. Its bytes and the
// user's wish to stop meet in a RunProgress.
//
// Threads: every member is called on the user-interface thread; the work runs on the job's
// worker and touches only what it captured (a copy of the window's state and a plan of what it
// reads, never the window's own) and the RunProgress. Its posts and its landing reach the
// user-interface thread through one InOrderPoster: in the order made, each after the one
// before has ended, so the work lands after every box it raised has been dismissed.
// Ownership: the window owns the LongWork, which owns the job. Unlike the window's reads, the
// work is never left to end on its own: closing the window and destroying the LongWork cancel
// it and wait for its worker through the event loop. It writes (a temporary file beside each
// target, removed when the work stops) and posts through this object; a work abandoned at exit
// would leave its temporary file behind. What it posted and the window has not shown by then
// is dropped, its landing too: the window is going, and a box may be open that the close
// itself runs inside, which nothing queued behind could pass. The job and the poster's queue
// are dropped only once the worker has ended, so nothing posts to them after. A stop is seen
// at the work's next report, after the write in hand.
// Locks: none of its own; the poster's queue lock is never held while a call runs.

#include <QObject>
#include <functional>
#include <future>

#include "core/BackgroundJob.h"
#include "core/WorkProgress.h"
#include "ui/InOrderPoster.h"
#include "ui/UiThreadToolkit.h"

namespace k7 {

// The work's progress as the user-interface thread reads it while the worker writes it, kept
// in the JobProgress of the job's latest run (bytes). The job starts a run only when the one
// before has landed, so the run the worker reports to stays the latest while it works.
class RunProgress : public WorkProgress {
 public:
  explicit RunProgress(BackgroundJob& job) : job_(job) {}
  void Begin(std::int64_t totalBytes) override { job_.progress().Total = totalBytes; }
  void Advance(std::int64_t bytes) override;
  bool StopRequested() const override { return job_.progress().Cancel; }

  // -1 until the work knows it.
  std::int64_t total() const { return job_.progress().Total; }
  std::int64_t done() const { return job_.progress().Done; }

  // Called on the worker after every report. Tests slow or hold the work with it, as a slow
  // disk would.
  std::function<void()> afterEachReport;

 private:
  BackgroundJob& job_;
};

class LongWork : public QObject {
  Q_OBJECT
 public:
  using Work = std::function<void(WindowPosts& window, WorkProgress* progress)>;

  explicit LongWork(WindowPosts& window);
  // CancelAndWait.
  ~LongWork() override;

  // Starts `work` unless another is running; Started is emitted first. Once the work has
  // ended, `landed` runs on the user-interface thread, then Finished is emitted.
  bool Start(Work work, std::function<void()> landed = {});
  bool running() const { return running_; }
  // Asks the work to stop at the file in hand; it ends soon after.
  void Cancel() { job_.Cancel(); }
  // Returns once the work has landed, keeping the event loop going meanwhile (its posts, boxes
  // included, are shown first). At once when none runs.
  void Wait();
  // For closing: asks the work to stop and returns once its worker has ended, keeping the
  // event loop going meanwhile, without waiting for what it posted: what the window has not
  // carried out yet is dropped, its landing too, and Finished is emitted. At once when none
  // runs.
  void CancelAndWait();

  RunProgress& progress() { return progress_; }

 signals:
  void Started();
  // Once the worker has ended, whatever of its posts the window has still to carry out.
  void WorkEnded();
  // After the last of the work's posts has been carried out by the window.
  void Finished();

 private:
  // The work's posts and its landing, in one queue: the landing comes after every post.
  InOrderPoster poster_;
  UiThreadToolkit toolkit_;
  BackgroundJob job_{poster_};
  RunProgress progress_{job_};
  bool running_ = false;  // from Started to Finished
  int runs_ = 0;  // the runs started
  bool workEnded_ = false;  // from the latest run's WorkEnded to the next Start
  // Ready once the run's worker has ended, for a wait that the event loop cannot carry.
  std::shared_future<void> workerDone_;
};

}  // namespace k7
