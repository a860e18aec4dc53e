#pragma once
// The window's CallPoster: a posted call runs on the thread of `context` (the window's) as a
// queued invocation, in order with every other call queued to that object, and is dropped
// unrun when `context` goes first, inside `guard` when one is given (so that a result that
// raises, as a failed job's does, meets the window's event guard rather than the event loop).
// Post from any thread; `context` must outlive every Post.

#include <QObject>
#include <functional>
#include <utility>

#include "core/BackgroundJob.h"

namespace k7 {

class QtCallPoster : public CallPoster {
 public:
  using Guard = std::function<void(const std::function<void()>&)>;
  explicit QtCallPoster(QObject& context, Guard guard = {}) : context_(context), guard_(std::move(guard)) {}
  void Post(std::function<void()> call) override {
    if (guard_) call = [guard = guard_, call = std::move(call)] { guard(call); };
    QMetaObject::invokeMethod(&context_, std::move(call), Qt::QueuedConnection);
  }

 private:
  QObject& context_;
  Guard guard_;
};

}  // namespace k7
