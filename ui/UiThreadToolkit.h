#pragma once
// The window's toolkit for logic that runs on a worker thread: every operation is carried out
// by the window's own toolkit on the user-interface thread, through the event loop. Operations
// that answer (cells, dialogs, boxes) wait for the answer; the others are queued and return at
// once, in order with the rest. Called on the user-interface thread itself, it acts directly.

#include <QObject>
#include <QThread>
#include <type_traits>
#include <utility>

#include "core/Toolkit.h"

namespace k7 {

class UiThreadToolkit : public Toolkit {
 public:
  // `context` lives on the user-interface thread and outlives every call.
  UiThreadToolkit(Toolkit& window, QObject& context) : window_(window), context_(context) {}

  void AppendLine(Pane pane, std::string_view line) override;
  void ClearPane(Pane pane) override;
  void ShowMessage(std::string_view text, std::string_view title, BoxIcon icon) override;
  void SetVisible(Control control, bool visible) override;
  void SetEnabled(Control control, bool enabled) override;
  std::string CellText(int col, int row) const override;
  void SetCellText(int col, int row, std::string_view text) override;
  int RowCount() const override;
  int ColCount() const override;
  int GridWidth() const override;
  int ColWidth(int col) const override;
  void SetColWidth(int col, int width) override;
  GridCell CellAt(int x, int y) const override;
  bool IsChecked(Control checkBox) const override;
  std::string EditText(Control edit) const override;
  bool RunOpenDialog() override;
  std::string OpenDialogFileName() const override;
  bool RunSaveDialog() override;
  std::string SaveDialogFileName() const override;
  std::string ShownDirectory() const override;
  bool FileExists(std::string_view path) const override;
  void CloseWindow() override;

 private:
  bool OnUiThread() const { return QThread::currentThread() == context_.thread(); }

  // Runs `call` on the user-interface thread and returns its answer.
  template <typename Call>
  auto Ask(Call call) const {
    if (OnUiThread()) return call();
    using Answer = std::invoke_result_t<Call>;
    if constexpr (std::is_void_v<Answer>) {
      QMetaObject::invokeMethod(&context_, std::move(call), Qt::BlockingQueuedConnection);
    } else {
      Answer answer{};
      QMetaObject::invokeMethod(&context_, [&] { answer = call(); }, Qt::BlockingQueuedConnection);
      return answer;
    }
  }

  // Queues `call` for the user-interface thread; it must own what it refers to.
  template <typename Call>
  void Tell(Call call) {
    if (OnUiThread()) {
      call();
    } else {
      QMetaObject::invokeMethod(&context_, std::move(call), Qt::QueuedConnection);
    }
  }

  Toolkit& window_;
  QObject& context_;
};

}  // namespace k7
