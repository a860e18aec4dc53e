#include "core/BackgroundJob.h"

#include <thread>

namespace k7 {
namespace {

BackgroundJob::WorkHook& SharedWorkHook() {
  static BackgroundJob::WorkHook hook;
  return hook;
}

}  // namespace

void BackgroundJob::SetWorkHook(WorkHook hook) { SharedWorkHook() = std::move(hook); }

void BackgroundJob::Run::StopPosting() {
  const std::lock_guard<std::mutex> lock(mutex);
  poster = nullptr;
}

void BackgroundJob::Drop() {
  Cancel();
  run_->StopPosting();
}

void BackgroundJob::StartThread(Body body) {
  Drop();
  auto run = std::make_shared<Run>();
  run->poster = &poster_;
  run_ = run;
  // The thread owns the run's share, the work and the hook; nothing of the job goes with it.
  std::thread([run = std::move(run), body = std::move(body), hook = SharedWorkHook()] {
    Work(run, body, hook);
  }).detach();
}

void BackgroundJob::Work(const std::shared_ptr<Run>& run, const Body& body, const WorkHook& hook) {
  if (hook) hook();
  Landing land = body(run->progress);
  // Posting under the run's lock: once Drop has returned, the poster (and its owner) may go.
  const std::lock_guard<std::mutex> lock(run->mutex);
  if (run->poster == nullptr) return;
  run->poster->Post([run, land = std::move(land)] {
    if (run->poster == nullptr) return;  // dropped after it was posted: the job may be gone
    run->StopPosting();
    land();
  });
}

}  // namespace k7
