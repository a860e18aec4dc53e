#include "media/PlayerHost.h"

namespace k7 {
namespace {
constexpr int kTickMs = 10;  // how soon after its end a playback is noticed
}

PlayerHost::PlayerHost(QObject* parent)
    : QObject(parent),
      output_(clock_),
      player_(output_, [this](std::function<void()> task) {
        // Queued on this object: dropped with it if it goes first.
        QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
      }) {
  ticker_.setInterval(kTickMs);
  connect(&ticker_, &QTimer::timeout, this, [this] { player_.Tick(); });
  ticker_.start();
}

}  // namespace k7
