#pragma once
// The band's check box for a split that shares the source's blocks with its segments where the
// file system can (SplitOptions::ShareBlocks). Its state is remembered from one run of the
// program to the next under "split/shareBlocks" of the application's settings.

#include <QCheckBox>

namespace k7 {

class ShareBlocksBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit ShareBlocksBox(QWidget* parent = nullptr);
};

}  // namespace k7
