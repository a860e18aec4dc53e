#include "ui/PlayBar.h"

#include <QMouseEvent>
#include <QPainter>

namespace k7 {

void PlayBar::paintEvent(QPaintEvent*) {
  // From (1, 1) to the far edges, which are excluded: the top row and left column stay unpainted.
  QPainter painter(this);
  painter.fillRect(QRect(1, 1, width() - 1, height() - 1), QColor(0, 0, 255));
}

void PlayBar::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  emit MouseDown(at.x(), at.y());
}

}  // namespace k7
