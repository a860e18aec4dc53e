#pragma once
// The band under the designed controls: two rows of tools across its top (the first with the
// caller's buttons on the left, progress and status widgets on the right; the second for the
// tools of the table and the outputs) and the picture of the source below them.

#include <QWidget>

class QHBoxLayout;
class QScrollBar;

namespace k7 {

class WaveView;

class WaveBand : public QWidget {
  Q_OBJECT
 public:
  explicit WaveBand(QWidget* parent = nullptr);

  enum class ToolRow { First, Second };
  // Adds `tool` to the left group of `row`, after the tools added to it before.
  void AddTool(QWidget* tool, ToolRow row = ToolRow::First);
  // Adds `widget` to the right group of the tool row, after the widgets added before it.
  void AddStatusWidget(QWidget* widget);

  // The picture below the tool row, with its scroll bar under it.
  WaveView* view() const { return view_; }

 private:
  void FollowView();
  void PanToBar(int value);

  QHBoxLayout* tools_ = nullptr;
  QHBoxLayout* secondTools_ = nullptr;
  QHBoxLayout* status_ = nullptr;
  WaveView* view_ = nullptr;
  QScrollBar* bar_ = nullptr;
  double framesPerStep_ = 1;  // frames per scroll bar unit
};

}  // namespace k7
