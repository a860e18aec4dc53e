/*
 * Tints the cells of one table row, the row last given to Follow, by acting as the grid's item
 * delegate.
 */
#include "ui/MarkingRow.h"

#include <QPainter>
#include <QTableWidget>

namespace k7 {
namespace {
const QColor kMarkingTint(220, 40, 120, 45);  // the band's marking colour, lightly
}

MarkingRow::MarkingRow(QTableWidget* grid) : QStyledItemDelegate(grid), grid_(grid) { grid_->setItemDelegate(this); }

void MarkingRow::Follow(int row, bool scroll) {
  const bool moved = row != row_;
  row_ = row;
  if (moved || scroll) grid_->scrollTo(grid_->model()->index(row_, 0), QAbstractItemView::EnsureVisible);
  // Repaints the row left behind as well as the new one.
  if (moved) grid_->viewport()->update();
}

void MarkingRow::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Filled first, so that the cell's text is drawn over the tint.
  if (index.row() == row_) painter->fillRect(option.rect, kMarkingTint);
  QStyledItemDelegate::paint(painter, option, index);
}

}  // namespace k7
