#include "media/PlayerHost.h"

namespace k7 {
namespace {
constexpr int kTickMs = 10;  // how soon after its end a playback is noticed
}

PlayerHost::PlayerHost(QObject* parent)
    : QObject(parent),
      output_(clock_),
      player_(output_, [this] {
        QMetaObject::invokeMethod(
            this, [this] { if (player_.OnNotify) player_.OnNotify(); }, Qt::QueuedConnection);
      }) {
  ticker_.setInterval(kTickMs);
  connect(&ticker_, &QTimer::timeout, this, [this] { player_.Tick(); });
  ticker_.start();
}

}  // namespace k7
