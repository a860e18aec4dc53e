#include "ui/DirectoryList.h"

#include <QDir>
#include <QMouseEvent>
#include <QStorageInfo>

namespace k7 {
DirectoryList::DirectoryList(QWidget* parent) : QListWidget(parent) {
  directory_ = QDir::currentPath();
  Fill();
  connect(this, &QListWidget::itemClicked, this, &DirectoryList::Choose);
  connect(this, &QListWidget::itemActivated, this, &DirectoryList::Choose);
}

void DirectoryList::Choose(QListWidgetItem* item) {
  // An activation that follows a click arrives after the list was refilled, with no item.
  if (item != nullptr) ShowDirectory(item->data(Qt::UserRole).toString());
}

// The first click of a double click has chosen and refilled the list: the double click would land
// on whatever item now lies under the pointer, so it chooses nothing more.
void DirectoryList::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void DirectoryList::ShowDirectory(const QString& path) {
  const QString absolute = QDir(path).canonicalPath();
  if (absolute.isEmpty() || !QDir::setCurrent(absolute)) return;
  directory_ = absolute;
  Fill();
  emit Changed();
}

void DirectoryList::Fill() {
  clear();
  QStringList chain;
  for (QDir dir(directory_);; ) {
    chain.prepend(dir.absolutePath());
    if (dir.isRoot() || !dir.cdUp()) break;
  }
  int level = 0;
  for (const QString& path : chain) {
    const QString name = QDir(path).isRoot() ? path : QDir(path).dirName();
    auto* item = new QListWidgetItem(QString(level * 2, ' ') + name, this);
    item->setData(Qt::UserRole, path);
    ++level;
  }
  setCurrentRow(count() - 1);
  const QStringList children =
      QDir(directory_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
  for (const QString& child : children) {
    auto* item = new QListWidgetItem(QString(level * 2, ' ') + child, this);
    item->setData(Qt::UserRole, QDir(directory_).filePath(child));
  }
}

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
  const QString current = QStorageInfo(QDir::currentPath()).rootPath();
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (volume.isValid() && volume.isReady()) addItem(volume.rootPath());
  }
  setCurrentIndex(findText(current));
  connect(this, &QComboBox::activated, this, [this](int index) { emit VolumeChosen(itemText(index)); });
}

}  // namespace k7
