#pragma once
// The window's toolkit with the segment table made a SegmentList: a cell is read from the list,
// and a cell written goes into the list (and, while an action's step is open, its history)
// before the grid shows it. Everything else passes to the window's toolkit. Handlers given this
// toolkit change the table only through the list, so the grid always shows the list.
// Threads: as the window's toolkit, the user-interface thread only.

#include "core/Toolkit.h"

namespace k7 {

class SegmentList;
class TableHistory;

class TableToolkit : public Toolkit {
 public:
  TableToolkit(Toolkit& window, SegmentList& rows, TableHistory& history)
      : window_(window), rows_(rows), history_(history) {}

  SegmentList& rows() { return rows_; }
  TableHistory& history() { return history_; }
  // True while a cell written here is being shown: what the grid then reports is the list's.
  bool writing() const { return writing_; }

  void AppendLine(Pane pane, std::string_view line) override { window_.AppendLine(pane, line); }
  void ClearPane(Pane pane) override { window_.ClearPane(pane); }
  void ShowMessage(std::string_view text, std::string_view title, BoxIcon icon) override {
    window_.ShowMessage(text, title, icon);
  }
  void SetVisible(Control control, bool visible) override { window_.SetVisible(control, visible); }
  void SetEnabled(Control control, bool enabled) override { window_.SetEnabled(control, enabled); }
  std::string CellText(int col, int row) const override;
  // Cells outside the grid are not written, as the grid writes none.
  void SetCellText(int col, int row, std::string_view text) override;
  int RowCount() const override { return window_.RowCount(); }
  int ColCount() const override { return window_.ColCount(); }
  int GridWidth() const override { return window_.GridWidth(); }
  int ColWidth(int col) const override { return window_.ColWidth(col); }
  void SetColWidth(int col, int width) override { window_.SetColWidth(col, width); }
  GridCell CellAt(int x, int y) const override { return window_.CellAt(x, y); }
  bool IsChecked(Control checkBox) const override { return window_.IsChecked(checkBox); }
  std::string EditText(Control edit) const override { return window_.EditText(edit); }
  bool RunOpenDialog() override { return window_.RunOpenDialog(); }
  std::string OpenDialogFileName() const override { return window_.OpenDialogFileName(); }
  bool RunSaveDialog() override { return window_.RunSaveDialog(); }
  std::string SaveDialogFileName() const override { return window_.SaveDialogFileName(); }
  std::string ShownDirectory() const override { return window_.ShownDirectory(); }
  bool FileExists(std::string_view path) const override { return window_.FileExists(path); }
  void CloseWindow() override { window_.CloseWindow(); }

 private:
  Toolkit& window_;
  SegmentList& rows_;
  TableHistory& history_;
  bool writing_ = false;
};

}  // namespace k7
