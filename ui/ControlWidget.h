#pragma once
// The widget of a control of the main window, found by its object name in the control table.

#include <QObject>
#include <QString>
#include <QWidget>

#include "core/Control.h"
#include "ui/ControlTable.h"

namespace k7 {

// nullptr when `window` has no such widget (a window built without the designed controls).
template <typename Widget = QWidget>
Widget* FindControl(const QObject& window, Control control) {
  const std::string_view name = ObjectName(control);
  return window.findChild<Widget*>(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

}  // namespace k7
