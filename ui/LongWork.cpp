#include "ui/LongWork.h"

#include <QEventLoop>

#include "session/EventGuard.h"

namespace k7 {

void RunProgress::Advance(std::int64_t bytes) {
  done_ += bytes;
  if (afterEachReport) afterEachReport();
}

void RunProgress::Reset() {
  total_ = -1;
  done_ = 0;
  stop_ = false;
}

LongWork::LongWork(Toolkit& window) : toolkit_(window, *this) {}

LongWork::~LongWork() { CancelAndWait(); }

bool LongWork::Start(Work work) {
  if (running_) return false;
  running_ = true;
  progress_.Reset();
  emit Started();
  worker_ = std::thread([this, work = std::move(work)] {
    RunGuarded(toolkit_, [&] { work(toolkit_, &progress_); });
    // Queued behind every call the work made, so the window has seen them all.
    QMetaObject::invokeMethod(this, [this] { Join(); }, Qt::QueuedConnection);
  });
  return true;
}

void LongWork::Join() {
  worker_.join();
  running_ = false;
  emit Finished();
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
