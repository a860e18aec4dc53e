/*
 * Routes each call to the window's own toolkit in one of two ways: Tell for changes that nobody
 * waits for, Ask where the caller needs the answer or has to wait. A told call may run after the
 * method has returned, so its lambda holds copies; an asked one runs while the caller is blocked,
 * so its lambda may hold references. Both post to the same object, so a worker that reads after
 * its own changes finds them applied.
 */
#include "ui/UiThreadToolkit.h"

#include <string>

namespace k7 {

void UiThreadToolkit::AppendLine(Pane pane, std::string_view line) {
  Tell([this, pane, line = std::string(line)] { window_.AppendLine(pane, line); });
}

void UiThreadToolkit::ClearPane(Pane pane) {
  Tell([this, pane] { window_.ClearPane(pane); });
}

// Takes Ask's void branch: the views can be captured by reference because the caller's text stays
// alive while it is blocked.
void UiThreadToolkit::ShowMessage(std::string_view text, std::string_view title, BoxIcon icon) {
  // The work waits for the user, as it would on the user-interface thread.
  Ask([&] { window_.ShowMessage(text, title, icon); });
}

void UiThreadToolkit::SetVisible(Control control, bool visible) {
  Tell([this, control, visible] { window_.SetVisible(control, visible); });
}

void UiThreadToolkit::SetEnabled(Control control, bool enabled) {
  Tell([this, control, enabled] { window_.SetEnabled(control, enabled); });
}

// For a worker each cell is its own trip through the event loop: 100 rows of 4 columns make 400
// waits, and the table may change between two of them.
std::string UiThreadToolkit::CellText(int col, int row) const {
  return Ask([&] { return window_.CellText(col, row); });
}

void UiThreadToolkit::SetCellText(int col, int row, std::string_view text) {
  Tell([this, col, row, text = std::string(text)] { window_.SetCellText(col, row, text); });
}

int UiThreadToolkit::RowCount() const { return Ask([&] { return window_.RowCount(); }); }
int UiThreadToolkit::ColCount() const { return Ask([&] { return window_.ColCount(); }); }
int UiThreadToolkit::GridWidth() const { return Ask([&] { return window_.GridWidth(); }); }
int UiThreadToolkit::ColWidth(int col) const { return Ask([&] { return window_.ColWidth(col); }); }

void UiThreadToolkit::SetColWidth(int col, int width) {
  Tell([this, col, width] { window_.SetColWidth(col, width); });
}

GridCell UiThreadToolkit::CellAt(int x, int y) const { return Ask([&] { return window_.CellAt(x, y); }); }

bool UiThreadToolkit::IsChecked(Control checkBox) const {
  return Ask([&] { return window_.IsChecked(checkBox); });
}

std::string UiThreadToolkit::EditText(Control edit) const {
  return Ask([&] { return window_.EditText(edit); });
}

bool UiThreadToolkit::RunOpenDialog() { return Ask([&] { return window_.RunOpenDialog(); }); }

std::string UiThreadToolkit::OpenDialogFileName() const {
  return Ask([&] { return window_.OpenDialogFileName(); });
}

bool UiThreadToolkit::RunSaveDialog() { return Ask([&] { return window_.RunSaveDialog(); }); }

std::string UiThreadToolkit::SaveDialogFileName() const {
  return Ask([&] { return window_.SaveDialogFileName(); });
}

std::string UiThreadToolkit::ShownDirectory() const { return Ask([&] { return window_.ShownDirectory(); }); }

bool UiThreadToolkit::FileExists(std::string_view path) const {
  return Ask([&] { return window_.FileExists(path); });
}

// From a worker this returns before the window is closed, so the lines after it still run; changes
// queued earlier are carried out first.
void UiThreadToolkit::CloseWindow() {
  Tell([this] { window_.CloseWindow(); });
}

}  // namespace k7
