#pragma once
// The band's check boxes for how outputs are written, each remembered from one run of the
// program to the next in the application's settings: shared blocks (SplitOptions::ShareBlocks,
// "split/shareBlocks"), each segment tagged with its row's title and number
// (SplitOutputs::TitleTags, "split/titleTags") and a join's cue point at each input's start
// (JoinOptions::InputMarkers, "join/inputMarkers"). All start off.

#include <QCheckBox>

namespace k7 {

class RememberedBox : public QCheckBox {
  Q_OBJECT
 public:
  RememberedBox(const QString& caption, const QString& hint, const QString& settingsKey, QWidget* parent);
};

class ShareBlocksBox : public RememberedBox {
  Q_OBJECT
 public:
  explicit ShareBlocksBox(QWidget* parent = nullptr);
};

class TitleTagsBox : public RememberedBox {
  Q_OBJECT
 public:
  explicit TitleTagsBox(QWidget* parent = nullptr);
};

class JoinMarkersBox : public RememberedBox {
  Q_OBJECT
 public:
  explicit JoinMarkersBox(QWidget* parent = nullptr);
};

}  // namespace k7
