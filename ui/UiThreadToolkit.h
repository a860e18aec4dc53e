#pragma once
// What logic on a worker thread shows in the window: every call is posted to the window's
// thread, carried out there by the window's own toolkit, and returns at once. The calls reach
// the window in the order they were made, each after the one before has ended: what follows a
// box waits for the user to dismiss it, the worker does not. Nothing here answers; what the
// work reads it takes from its plan (session/WorkPlan.h).
// Threads: any thread may call; the window's toolkit is called on the poster's thread only.
// Each call owns copies of its arguments.

#include "core/BackgroundJob.h"
#include "core/WindowPosts.h"

namespace k7 {

class UiThreadToolkit : public WindowPosts {
 public:
  // `window` and `poster` outlive every call; `poster` runs its calls on the window's thread,
  // in order (ui/InOrderPoster).
  UiThreadToolkit(WindowPosts& window, CallPoster& poster) : window_(window), poster_(poster) {}

  void AppendLine(Pane pane, std::string_view line) override;
  void ClearPane(Pane pane) override;
  void ShowMessage(std::string_view text, std::string_view title, BoxIcon icon) override;
  void SetVisible(Control control, bool visible) override;
  void SetEnabled(Control control, bool enabled) override;
  void SetCellText(int col, int row, std::string_view text) override;
  void SetColWidth(int col, int width) override;
  void CloseWindow() override;

 private:
  WindowPosts& window_;
  CallPoster& poster_;
};

}  // namespace k7
