#include "ui/SourceName.h"

#include <QFileInfo>
#include <QResizeEvent>

namespace k7 {

SourceName::SourceName(QWidget* parent) : QLabel(parent) {
  setObjectName("SourceName");
  // The row's other tools keep their room; the name takes what is left, however long it is.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setMinimumWidth(0);
}

void SourceName::Show(const QString& path) {
  name_ = QFileInfo(path).fileName();
  setToolTip(path);
  Fit();
}

void SourceName::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Fit();
}

void SourceName::Fit() { setText(fontMetrics().elidedText(name_, Qt::ElideMiddle, width())); }

}  // namespace k7
