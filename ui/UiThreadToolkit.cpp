/*
 * Wraps each call in a closure that poster_ runs later against window_, so the caller never waits
 * for the window. Text comes in as string_view and is captured as std::string, because the
 * caller's buffer may be gone when the closure runs. The closures capture this, so the object has
 * to outlive the ones still queued.
 */
#include "ui/UiThreadToolkit.h"

#include <string>

namespace k7 {

void UiThreadToolkit::AppendLine(Pane pane, std::string_view line) {
  poster_.Post([this, pane, line = std::string(line)] { window_.AppendLine(pane, line); });
}

void UiThreadToolkit::ClearPane(Pane pane) {
  poster_.Post([this, pane] { window_.ClearPane(pane); });
}

void UiThreadToolkit::ShowMessage(std::string_view text, std::string_view title, BoxIcon icon) {
  poster_.Post([this, text = std::string(text), title = std::string(title), icon] {
    window_.ShowMessage(text, title, icon);
  });
}

void UiThreadToolkit::SetVisible(Control control, bool visible) {
  poster_.Post([this, control, visible] { window_.SetVisible(control, visible); });
}

void UiThreadToolkit::SetEnabled(Control control, bool enabled) {
  poster_.Post([this, control, enabled] { window_.SetEnabled(control, enabled); });
}

void UiThreadToolkit::SetCellText(int col, int row, std::string_view text) {
  poster_.Post([this, col, row, text = std::string(text)] { window_.SetCellText(col, row, text); });
}

void UiThreadToolkit::SetColWidth(int col, int width) {
  poster_.Post([this, col, width] { window_.SetColWidth(col, width); });
}

void UiThreadToolkit::CloseWindow() {
  poster_.Post([this] { window_.CloseWindow(); });
}

}  // namespace k7
