#pragma once
// The player as the window holds it: a Player over the audio device, ticked by the event loop,
// with its notifications delivered as queued events on the user-interface thread.

#include <QObject>
#include <QTimer>

#include "media/AudioDeviceOutput.h"
#include "media/PlaybackOutput.h"
#include "media/Player.h"

namespace k7 {

class PlayerHost : public QObject {
  Q_OBJECT
 public:
  explicit PlayerHost(QObject* parent = nullptr);
  Player& player() { return player_; }

 private:
  SteadyClock clock_;
  AudioDeviceOutput output_;
  Player player_;
  QTimer ticker_;
};

}  // namespace k7
