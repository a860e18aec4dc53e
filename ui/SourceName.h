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

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Fit();

  QString name_;
};

}  // namespace k7
