#include "ui/LongWork.h"

#include <QEventLoop>

#include "session/EventGuard.h"

namespace k7 {

void RunProgress::Advance(std::int64_t bytes) {
  job_.progress().Done += bytes;
  if (afterEachReport) afterEachReport();
}

LongWork::LongWork(WindowPosts& window) : toolkit_(window, poster_) {}

LongWork::~LongWork() { CancelAndWait(); }

bool LongWork::Start(Work work, std::function<void()> landed) {
  if (running_) return false;
  running_ = true;
  emit Started();
  job_.Start([this, work = std::move(work)](JobProgress&) { RunGuarded(toolkit_, [&] { work(toolkit_, &progress_); }); },
             [this, landed = std::move(landed)] {
               if (landed) landed();
               running_ = false;
               emit Finished();
             });
  return true;
}

void LongWork::Wait() {
  if (!running_) return;
  QEventLoop loop;
  connect(this, &LongWork::Finished, &loop, &QEventLoop::quit);
  loop.exec();
}

void LongWork::CancelAndWait() {
  Cancel();
  Wait();
}

}  // namespace k7
