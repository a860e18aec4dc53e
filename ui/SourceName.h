#pragma once
// The name of the open source in the band's tool row: the file's name, shortened with "…" to the
// room the row leaves it, its whole path in the hint. Blank until a source is open.

#include <QLabel>
#include <QString>

namespace k7 {

class SourceName : public QLabel {
  Q_OBJECT
 public:
  explicit SourceName(QWidget* parent = nullptr);

  // Shows `path`'s file name.
  void Show(const QString& path);
  // "開いています… NAME" while `path`'s header is read; EndOpening shows the open source's again.
  void ShowOpening(const QString& path);
  void EndOpening();

  // As wide as the whole name (up to a limit), and content with none: the row's other tools
  // keep their room first.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Fit();
  QString FullText() const;

  QString name_;
  QString opening_;  // the file being opened, or empty
};

}  // namespace k7
