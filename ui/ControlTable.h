#pragma once
// Every control of the main window with its object name, place and state at creation, in
// creation order (which is also the keyboard focus order). This table is the one place that
// ties a Control to its object name. The object names stay as the window was designed: tests
// and tools find the window's widgets by them.
// Geometry is in pixels at 96 dpi, within the window's client area.

#include <QtGlobal>
#include <span>
#include <string_view>

#include "core/Control.h"

namespace k7 {

enum class ControlKind { Label, Button, CheckBox, Edit, Memo, Grid, PlayBar, DriveList, DirectoryList };

struct DesignedControl {
  Control control;
  std::string_view name;  // the object name
  ControlKind kind;
  int left;
  int top;
  int width;
  int height;
  std::string_view text;  // caption, initial text or "" for none
  std::string_view hint;  // tooltip, "" for none
  int fontPixels;         // 12, or 11 for the smaller controls
  bool enabled;
  bool visible;
};

std::span<const DesignedControl> MainWindowControls();
const DesignedControl& DesignOf(Control control);
inline std::string_view ObjectName(Control control) { return DesignOf(control).name; }

inline constexpr std::string_view kWindowCaption =
    QT_TRANSLATE_NOOP("Form1", "Kolbrane7テスト版　波形の分割と合体。SIN波に書き換え。");
inline constexpr std::string_view kOpenDialogFilter = "*.wav";
inline constexpr std::string_view kOpenDialogDirectory = "/wave";
inline constexpr std::string_view kSaveDialogSuffix = "wav";
inline constexpr std::string_view kSaveDialogDirectory = ".";

}  // namespace k7
