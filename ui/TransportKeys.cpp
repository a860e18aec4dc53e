/*
 * Turns key presses in one window into clicks on its transport buttons, through an event filter on
 * the whole application. The filter lets go of events that are no key press, belong to another
 * window or come while a text field has the focus, then searches kBindings for a row that fits the
 * key, its modifiers and the player's mode. Returning true ends the event's delivery, false lets
 * it go on to its widget. NameKeysInHints reads the same table, so the hints and the keys that act
 * stay in step.
 */
#include "ui/TransportKeys.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <map>

#include "core/Control.h"
#include "core/MediaPlayer.h"
#include "ui/ControlWidget.h"

namespace k7 {
namespace {

struct KeyBinding {
  int key;
  Qt::KeyboardModifiers modifiers;
  Control button;
  const char* name;
  bool repeats;  // held down, the key acts again
};

// Space is bound to "PLAY再生" and to "PAUSE一時停止"; which one acts depends on the player.
constexpr Control kPlayButton = Control::Play;
constexpr Control kPauseButton = Control::Pause;

// Modifiers are compared whole, so Ctrl+Shift+Left fits no row and is left to the focused widget.
const KeyBinding kBindings[] = {
    {Qt::Key_S, Qt::NoModifier, Control::MarkStart, "S", false},
    {Qt::Key_BracketLeft, Qt::NoModifier, Control::MarkStart, "[", false},
    {Qt::Key_E, Qt::NoModifier, Control::MarkEnd, "E", false},
    {Qt::Key_BracketRight, Qt::NoModifier, Control::MarkEnd, "]", false},
    {Qt::Key_Left, Qt::ControlModifier, Control::Back60, "Ctrl+←", true},
    {Qt::Key_Left, Qt::ShiftModifier, Control::Back10, "Shift+←", true},
    {Qt::Key_Left, Qt::NoModifier, Control::Back2, "←", true},
    {Qt::Key_Right, Qt::NoModifier, Control::Forward2, "→", true},
    {Qt::Key_Right, Qt::ShiftModifier, Control::Forward10, "Shift+→", true},
    {Qt::Key_Right, Qt::ControlModifier, Control::Forward60, "Ctrl+→", true},
    {Qt::Key_Space, Qt::NoModifier, kPlayButton, "Space", false},
    {Qt::Key_Space, Qt::NoModifier, kPauseButton, "Space", false},
    {Qt::Key_Home, Qt::NoModifier, Control::ToStart, "Home", false},
    {Qt::Key_End, Qt::NoModifier, Control::ToEnd, "End", false},
};

// A place where keys are text: an edit, a pane, a cell's editor, an editable list.
bool TakesText(const QWidget* widget) {
  if (widget == nullptr) return false;
  if (qobject_cast<const QLineEdit*>(widget) != nullptr) return true;
  if (qobject_cast<const QAbstractSpinBox*>(widget) != nullptr) return true;
  if (const auto* pane = qobject_cast<const QPlainTextEdit*>(widget)) return !pane->isReadOnly();
  if (const auto* pane = qobject_cast<const QTextEdit*>(widget)) return !pane->isReadOnly();
  // An editable combo box is the focus proxy of its inner line edit, so the focus widget is the
  // box itself and the QLineEdit test above does not catch it.
  if (const auto* list = qobject_cast<const QComboBox*>(widget)) return list->isEditable();
  return false;
}

}  // namespace

TransportKeys::TransportKeys(QWidget* window, MediaPlayer& player) : QObject(window), window_(window), player_(player) {
  qApp->installEventFilter(this);
}

void TransportKeys::NameKeysInHints() const {
  std::map<Control, QStringList> keysOf;
  for (const KeyBinding& binding : kBindings) {
    QStringList& keys = keysOf[binding.button];
    if (!keys.contains(QString::fromUtf8(binding.name))) keys << QString::fromUtf8(binding.name);
  }
  for (const auto& [control, keys] : keysOf) {
    auto* button = FindControl<QPushButton>(*window_, control);
    if (button == nullptr) continue;
    const QString named = keys.join(QStringLiteral(" / "));
    // The present hint is read and extended, so a second call would add the keys once more.
    const QString hint = button->toolTip();
    button->setToolTip(hint.isEmpty() ? tr("キー: %1（表の上では Alt を添えて）").arg(named)
                                      : tr("%1（キー: %2、表の上では Alt を添えて）").arg(hint, named));
  }
}

bool TransportKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* target = qobject_cast<QWidget*>(watched);
  const QWidget* focus = QApplication::focusWidget();
  if (target == nullptr || target->window() != window_ || TakesText(focus)) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool alt = key->modifiers().testFlag(Qt::AltModifier);
  // Over the table (or a list) the plain keys are its own: letters type into the selected cell,
  // arrows, Home and End move; Alt makes them the transport's there.
  if (!alt && qobject_cast<const QAbstractItemView*>(focus) != nullptr) return false;
  // Alt has done its work above, and arrows from the keypad carry KeypadModifier; both are dropped
  // before the exact comparison. Alt+Shift+Left is thus left with Shift and finds Back10.
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~(Qt::KeypadModifier | Qt::AltModifier);
  const PlayerMode mode = player_.Mode();
  const bool pausing = mode == PlayerMode::Playing || mode == PlayerMode::Paused;
  for (const KeyBinding& binding : kBindings) {
    if (binding.key != key->key() || binding.modifiers != modifiers) continue;
    // Passes over one of the two Space rows: while playing or paused the Play row is skipped and
    // the search goes on to Pause, in other modes the reverse.
    if (binding.button == (pausing ? kPlayButton : kPauseButton)) continue;
    auto* button = FindControl<QPushButton>(*window_, binding.button);
    // A disabled button leaves its key to the focused control.
    if (button == nullptr || !button->isEnabled()) return false;
    // A held key that does not repeat is still consumed: holding Space clicks once, and its
    // repeats do not reach the focused widget, which might act on them.
    if (!key->isAutoRepeat() || binding.repeats) button->click();
    return true;
  }
  return false;
}

}  // namespace k7
