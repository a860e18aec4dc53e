#pragma once
// What the window's tests would write into the user's own settings (the file dialogs' history,
// Qt's settings) goes into a directory of the run's own instead, which goes when the run ends.
// Made before the QApplication, so that every setting is looked up there from the start.

#include <QByteArray>
#include <QTemporaryDir>
#include <cstdlib>

namespace k7::test {

class PrivateConfiguration {
 public:
  PrivateConfiguration() {
    const QByteArray home = dir_.path().toLocal8Bit();
    setenv("HOME", home.constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").constData(), 1);
    setenv("XDG_STATE_HOME", (home + "/state").constData(), 1);
  }
  PrivateConfiguration(const PrivateConfiguration&) = delete;
  PrivateConfiguration& operator=(const PrivateConfiguration&) = delete;

  QString home() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
};

}  // namespace k7::test
