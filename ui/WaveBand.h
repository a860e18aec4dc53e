#pragma once
// The band under the designed controls: a row of tools across its top (the caller's buttons on
// the left, progress and status widgets on the right) and the picture of the source below it.

#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace k7 {

class WaveBand : public QWidget {
  Q_OBJECT
 public:
  explicit WaveBand(QWidget* parent = nullptr);

  // Adds `tool` to the left group of the tool row, after the tools added before it.
  void AddTool(QWidget* tool);
  // Adds `widget` to the right group of the tool row, after the widgets added before it.
  void AddStatusWidget(QWidget* widget);

  // The area below the tool row that shows the sound.
  QWidget* view() const { return view_; }

 private:
  QHBoxLayout* tools_ = nullptr;
  QHBoxLayout* status_ = nullptr;
  QWidget* view_ = nullptr;
};

}  // namespace k7
