#pragma once
// The keyboard of the window: Space plays or pauses, S or [ marks a start, E or ] an end,
// Left and Right step by 2 s (10 s with Shift, 60 s with Ctrl), Home and End go to the ends.
// A key clicks its button, so it runs exactly that button's handler and only while the button
// is enabled; while a text is being typed into (an edit, a pane, a cell) the key is the text's.
// Over the table or a list the plain keys are theirs (a letter types into the selected cell);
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
