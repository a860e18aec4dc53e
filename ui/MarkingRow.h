#pragma once
// The row that the next mark goes to, shown in the table as the band shows it (tinted in the
// marking colour) and kept in sight: the table scrolls to it after every mark and whenever it
// moves.

#include <QStyledItemDelegate>

class QTableWidget;

namespace k7 {

class MarkingRow : public QStyledItemDelegate {
 public:
  explicit MarkingRow(QTableWidget* grid);

  // Shows `row` as the marking row; scrolls to it when it moved or when `scroll` asks.
  void Follow(int row, bool scroll);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QTableWidget* grid_;
  int row_ = 0;
};

}  // namespace k7
