#pragma once
// A toolkit that answers every operation and keeps nothing: for running the header reader where
// its log lines and boxes are not wanted (a detection on a worker thread, the fuzz target).

#include "core/Toolkit.h"

namespace k7 {

class NullToolkit : public Toolkit {
 public:
  void AppendLine(Pane, std::string_view) override {}
  void ClearPane(Pane) override {}
  void ShowMessage(std::string_view, std::string_view, BoxIcon) override {}
  void SetVisible(Control, bool) override {}
  void SetEnabled(Control, bool) override {}
  std::string CellText(int, int) const override { return {}; }
  void SetCellText(int, int, std::string_view) override {}
  int RowCount() const override { return 0; }
  int ColCount() const override { return 0; }
  int GridWidth() const override { return 0; }
  int ColWidth(int) const override { return 0; }
  void SetColWidth(int, int) override {}
  GridCell CellAt(int, int) const override { return {}; }
  bool IsChecked(Control) const override { return false; }
  std::string EditText(Control) const override { return {}; }
  bool RunOpenDialog() override { return false; }
  std::string OpenDialogFileName() const override { return {}; }
  bool RunSaveDialog() override { return false; }
  std::string SaveDialogFileName() const override { return {}; }
  std::string ShownDirectory() const override { return {}; }
  bool FileExists(std::string_view) const override { return false; }
  void CloseWindow() override {}
};

}  // namespace k7
