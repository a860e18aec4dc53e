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
  // `window` holds the designed controls; `bandControls` are the band's own that start work.
  BusyControls(QWidget& window, std::vector<QWidget*> bandControls)
      : window_(window), bandControls_(std::move(bandControls)) {}

  void Disable();
  void Restore();

 private:
  void Save(QWidget* control);

  QWidget& window_;
  std::vector<QWidget*> bandControls_;
  std::vector<std::pair<QPointer<QWidget>, bool>> saved_;  // each control and whether it was enabled
};

}  // namespace k7
