/*
 * Shows a file name, elided in the middle to the label's present width. A name being opened hides
 * the open source's until EndOpening, and each change of name or size fits the text afresh.
 */
#include "ui/SourceName.h"

#include <QFileInfo>
#include <QResizeEvent>
#include <algorithm>

namespace k7 {

SourceName::SourceName(QWidget* parent) : QLabel(parent) {
  setObjectName("SourceName");
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize SourceName::sizeHint() const {
  constexpr int kWidest = 320;
  // Measured on the full text, not the elided one, so the label can grow back: 100 pixels of text
  // ask for 104, 500 for 320.
  return {std::min(kWidest, fontMetrics().horizontalAdvance(FullText()) + 4), QLabel::sizeHint().height()};
}

QSize SourceName::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void SourceName::Show(const QString& path) {
  name_ = QFileInfo(path).fileName();
  setToolTip(path);
  updateGeometry();
  Fit();
}

void SourceName::ShowOpening(const QString& path) {
  opening_ = QFileInfo(path).fileName();
  updateGeometry();
  Fit();
}

void SourceName::EndOpening() {
  opening_.clear();
  updateGeometry();
  Fit();
}

void SourceName::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Fit();
}

QString SourceName::FullText() const { return opening_.isEmpty() ? name_ : tr("開いています… %1").arg(opening_); }

void SourceName::Fit() {
  setText(fontMetrics().elidedText(FullText(), Qt::ElideMiddle, width()));
}

}  // namespace k7
