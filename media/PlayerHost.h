#pragma once
// The player as the window holds it: a Player over the sound server's own thread, ticked by the
// event loop, with its notifications delivered as queued events on the user-interface thread.
//
// Threads: made, used and destroyed on the user-interface thread.
// Ownership: owns the clock, the output and the player, destroyed in the reverse order: the
// player first, then the output, which returns within milliseconds whatever the sound server and
// the disk do, then the clock it reads. Queued notices die with this object.
// Locks: none of its own.

#include <QObject>
#include <QTimer>

#include "media/PlaybackOutput.h"
#include "media/Player.h"
#include "media/PulseOutput.h"

namespace k7 {

class PlayerHost : public QObject {
  Q_OBJECT
 public:
  explicit PlayerHost(QObject* parent = nullptr);
  Player& player() { return player_; }

 private:
  SteadyClock clock_;
  PulseOutput output_;
  Player player_;
  QTimer ticker_;
};

}  // namespace k7
