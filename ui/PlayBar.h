#pragma once
// The play bar: the blue strip beside the segment table; a click plays the row beside it.

#include <QWidget>

namespace k7 {

class PlayBar : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;

 signals:
  void MouseDown(int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace k7
