#pragma once
// The controls that would start other work or change the segment table, disabled while long
// work runs and given back their own state when it ends.

#include <QPointer>
#include <QWidget>
#include <utility>
#include <vector>

namespace k7 {

class BusyControls {
 public:
  explicit BusyControls(QWidget& window) : window_(window) {}

  void Disable();
  void Restore();

 private:
  QWidget& window_;
  std::vector<std::pair<QPointer<QWidget>, bool>> saved_;  // each control and whether it was enabled
};

}  // namespace k7
