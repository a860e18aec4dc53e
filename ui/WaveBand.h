#pragma once
// The band under the designed controls: a row of tools across its top (the caller's buttons on
// the left, progress and status widgets on the right) and the picture of the source below it.

#include <QWidget>

class QHBoxLayout;
class QScrollBar;

namespace k7 {

class WaveView;

class WaveBand : public QWidget {
  Q_OBJECT
 public:
  explicit WaveBand(QWidget* parent = nullptr);

  // Adds `tool` to the left group of the tool row, after the tools added before it.
  void AddTool(QWidget* tool);
  // Adds `widget` to the right group of the tool row, after the widgets added before it.
  void AddStatusWidget(QWidget* widget);

  // The picture below the tool row, with its scroll bar under it.
  WaveView* view() const { return view_; }

 private:
  void FollowView();
  void PanToBar(int value);

  QHBoxLayout* tools_ = nullptr;
  QHBoxLayout* status_ = nullptr;
  WaveView* view_ = nullptr;
  QScrollBar* bar_ = nullptr;
  double framesPerStep_ = 1;  // frames per scroll bar unit
};

}  // namespace k7
