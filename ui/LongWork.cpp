#include "ui/LongWork.h"

#include <QEventLoop>

#include "session/EventGuard.h"

namespace k7 {

void RunProgress::Advance(std::int64_t bytes) {
  job_.progress().Done += bytes;
  if (afterEachReport) afterEachReport();
}

LongWork::LongWork(WindowPosts& window) : poster_(*this, window), toolkit_(window, poster_) {}

LongWork::~LongWork() { CancelAndWait(); }

bool LongWork::Start(Work work, std::function<void()> landed) {
  if (running_) return false;
  running_ = true;
  workEnded_ = false;
  const int run = ++runs_;
  auto done = std::make_shared<std::promise<void>>();
  workerDone_ = done->get_future().share();
  emit Started();
  job_.Start([this, work = std::move(work), done, run](JobProgress&) {
               RunGuarded(toolkit_, [&] { work(toolkit_, &progress_); });
               // Told past the poster, which may be held behind a box. Posted while this object
               // is sure to be there: CancelAndWait returns only after `done` below. A run that
               // CancelAndWait waited for without the event loop tells it too late: it is dropped.
               QMetaObject::invokeMethod(this, [this, run] {
                 if (run != runs_) return;
                 workEnded_ = true;
                 emit WorkEnded();
               }, Qt::QueuedConnection);
               done->set_value();
             },
             [this, landed = std::move(landed)] {
               if (landed) landed();
               running_ = false;
               emit Finished();
             });
  return true;
}

void LongWork::Wait() {
  // With nothing running, Finished would not come and the loop below would never quit.
  if (!running_) return;
  QEventLoop loop;
  connect(this, &LongWork::Finished, &loop, &QEventLoop::quit);
  loop.exec();
}

void LongWork::CancelAndWait() {
  if (!running_) return;
  Cancel();
  if (!workEnded_) {
    QEventLoop loop;
    connect(this, &LongWork::WorkEnded, &loop, &QEventLoop::quit);
    loop.exec();
    // The application's exit ends every loop, this one too: the worker is waited for here.
    if (!workEnded_) workerDone_.wait();
  }
  job_.Drop();
  poster_.Drop();
  running_ = false;
  emit Finished();
}

}  // namespace k7
