#pragma once
// What the window shows and does when told, and nothing that answers: log and status lines,
// boxes, the visibility and enabling of controls, cell texts and widths, closing. Every call
// returns nothing, so that logic on a worker can post it to the window's thread and go on
// (ui/UiThreadToolkit); what it reads it takes from a plan made before it started
// (session/WorkPlan.h). The Toolkit adds the window's answers to these.
// Threads: those of the implementation; the window's own is called on its thread only.

#include <string_view>

#include "core/Control.h"

namespace k7 {

enum class Pane { Log, Status };  // Control::Log and Control::Status
enum class BoxIcon { None, Error };

class WindowPosts {
 public:
  virtual ~WindowPosts() = default;

  virtual void AppendLine(Pane pane, std::string_view line) = 0;
  virtual void ClearPane(Pane pane) = 0;
  // A modal box with one OK button, dismissed by the user. On the window's thread the call
  // returns once it is dismissed; posted from a worker, what is posted after it waits for that.
  virtual void ShowMessage(std::string_view text, std::string_view title, BoxIcon icon) = 0;

  virtual void SetVisible(Control control, bool visible) = 0;
  virtual void SetEnabled(Control control, bool enabled) = 0;

  // The segment table (Control::SegmentTable); cells are (column, row) from 0.
  virtual void SetCellText(int col, int row, std::string_view text) = 0;
  virtual void SetColWidth(int col, int width) = 0;  // pixels

  virtual void CloseWindow() = 0;
};

inline void Log(WindowPosts& window, std::string_view line) { window.AppendLine(Pane::Log, line); }

inline void ShowError(WindowPosts& window, std::string_view text, std::string_view title) {
  window.ShowMessage(text, title, BoxIcon::None);
}

}  // namespace k7
