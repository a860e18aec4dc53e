#pragma once
// Runs one piece of long work at a time (a split, a join, a list-file save) on a worker
// thread, so that the window keeps painting, playing and answering while it lasts. The work
// reaches the window only through a UiThreadToolkit; an error it raises is reported as the
// event-loop guard reports one. Its bytes and the user's wish to stop meet in a RunProgress.

#include <QObject>
#include <atomic>
#include <functional>
#include <thread>

#include "core/WorkProgress.h"
#include "ui/UiThreadToolkit.h"

namespace k7 {

// The work's progress as the user-interface thread reads it while the worker writes it.
class RunProgress : public WorkProgress {
 public:
  void Begin(std::int64_t totalBytes) override { total_ = totalBytes; }
  void Advance(std::int64_t bytes) override;
  bool StopRequested() const override { return stop_; }

  void Reset();
  void RequestStop() { stop_ = true; }
  // -1 until the work knows it.
  std::int64_t total() const { return total_; }
  std::int64_t done() const { return done_; }

  // Called on the worker after every report. Tests slow the work with it, as a slow disk would.
  std::function<void()> afterEachReport;

 private:
  std::atomic<std::int64_t> total_{-1};
  std::atomic<std::int64_t> done_{0};
  std::atomic<bool> stop_{false};
};

class LongWork : public QObject {
  Q_OBJECT
 public:
  using Work = std::function<void(Toolkit& toolkit, WorkProgress* progress)>;

  explicit LongWork(Toolkit& window);
  // Stops the work and waits for it.
  ~LongWork() override;

  // Starts `work` unless another is running; Started is emitted first.
  bool Start(Work work);
  bool running() const { return running_; }
  // Asks the work to stop at the file in hand; it ends soon after.
  void Cancel() { progress_.RequestStop(); }
  // Returns once the work has ended, keeping the event loop going meanwhile (the work may be
  // waiting for the window). At once when none runs.
  void Wait();
  void CancelAndWait();

  RunProgress& progress() { return progress_; }

 signals:
  void Started();
  // After the last of the work's toolkit calls has reached the window.
  void Finished();

 private:
  void Join();

  UiThreadToolkit toolkit_;
  RunProgress progress_;
  std::thread worker_;
  bool running_ = false;
};

}  // namespace k7
