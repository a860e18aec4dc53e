#pragma once
// The window's CallPoster: a posted call runs on the thread of `context` (the window's) as a
// queued invocation, in order with every other call queued to that object, and is dropped
// unrun when `context` goes first. Post from any thread; `context` must outlive every Post.

#include <QObject>
#include <functional>
#include <utility>

#include "core/BackgroundJob.h"

namespace k7 {

class QtCallPoster : public CallPoster {
 public:
  explicit QtCallPoster(QObject& context) : context_(context) {}
  void Post(std::function<void()> call) override {
    QMetaObject::invokeMethod(&context_, std::move(call), Qt::QueuedConnection);
  }

 private:
  QObject& context_;
};

}  // namespace k7
