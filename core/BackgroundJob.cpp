#include "core/BackgroundJob.h"

namespace k7 {

BackgroundJob::~BackgroundJob() {
  Drop();
  Join();
}

void BackgroundJob::Drop() {
  Cancel();
  if (current_ != nullptr) current_->dropped = true;
  current_.reset();
}

void BackgroundJob::Join() {
  if (thread_.joinable()) thread_.join();
}

void BackgroundJob::StartThread(std::function<Landing(JobProgress&)> body) {
  Drop();
  Join();
  progress_.Cancel.store(false, std::memory_order_relaxed);
  progress_.Done.store(0, std::memory_order_relaxed);
  progress_.Total.store(-1, std::memory_order_relaxed);
  auto run = std::make_shared<Run>();
  current_ = run;
  thread_ = std::thread([this, run, body = std::move(body)] {
    Landing land = body(progress_);
    // The landing touches the job only while the run is still wanted: a dropped run's job may
    // be gone by the time its call arrives.
    poster_.Post([this, run, land = std::move(land)] {
      if (run->dropped) return;
      Join();
      current_.reset();
      land();
    });
  });
}

}  // namespace k7
