#pragma once
// The keyboard of the window: Space plays or pauses, S or [ marks a start, E or ] an end,
// Left and Right step by 2 s (10 s with Shift, 60 s with Ctrl), Home and End go to the ends.
// A key clicks its button, so it runs exactly that button's handler and only while the button
// is enabled. Space and the marking keys act wherever the focus is (the table, a list, an edit)
// except inside a cell's open editor, which takes every key. The other keys are the focused
// control's while it takes text (an edit, a pane) or moves over its items (the table, a list);
// there, and anywhere, the same keys with Alt act.

#include <QObject>

namespace k7 {

class MediaPlayer;

class TransportKeys : public QObject {
  Q_OBJECT
 public:
  // Watches the key presses of `window` and its children.
  TransportKeys(QWidget* window, MediaPlayer& player);

  // Adds each button's keys to its hint, after the hint it was designed with.
  void NameKeysInHints() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  MediaPlayer& player_;
};

}  // namespace k7
