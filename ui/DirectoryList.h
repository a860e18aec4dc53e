#pragma once
// The output directory list: the path from the root down to the shown directory, then its
// subdirectories. Choosing an item (a click, a double click or Enter) shows that directory and
// makes it the working directory, so what is highlighted is always where a split goes.
// The drive list lists the mounted volumes; the window moves the list to the root of the one chosen.

#include <QComboBox>
#include <QListWidget>

namespace k7 {

class DirectoryList : public QListWidget {
  Q_OBJECT
 public:
  explicit DirectoryList(QWidget* parent = nullptr);
  QString directory() const { return directory_; }
  // Shows `path` (made absolute), makes it the working directory and signals the change.
  void ShowDirectory(const QString& path);

 signals:
  void Changed();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void Choose(QListWidgetItem* item);
  void Fill();
  QString directory_;
};

class DriveList : public QComboBox {
  Q_OBJECT
 public:
  explicit DriveList(QWidget* parent = nullptr);

 signals:
  // The root of the volume the user chose.
  void VolumeChosen(const QString& root);
};

}  // namespace k7
