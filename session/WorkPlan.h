#pragma once
// What long work (a split, a join, a list-file save) reads of the window, taken by value on the
// window's thread when the work starts: the table's rows and size, the shown directory, the
// check boxes and edits, the dialogs' file names. The work reads its plan through a PlanToolkit
// and never asks the window's thread for any of it; what the work shows (log lines, boxes, the
// enabling of controls, a save dialog the join asks for) still goes to the window.
// Threads: PlanOf on the window's thread; a PlanToolkit belongs to the worker that runs the work.

#include <map>
#include <string>

#include "core/Toolkit.h"
#include "segments/SegmentList.h"

namespace k7 {

struct WorkPlan {
  SegmentList Rows;
  int RowCount = 0;
  int ColCount = 0;
  std::string ShownDirectory;
  std::string OpenDialogFileName;
  std::map<Control, bool> Checked;
  std::map<Control, std::string> Edits;
};

// The plan of `window` (whose table is `rows`) as it stands now.
WorkPlan PlanOf(const Toolkit& window, const SegmentList& rows);

class PlanToolkit : public Toolkit {
 public:
  // Reads from `plan`; shows through `window`.
  PlanToolkit(WorkPlan plan, Toolkit& window) : plan_(std::move(plan)), window_(window) {}

  void AppendLine(Pane pane, std::string_view line) override { window_.AppendLine(pane, line); }
  void ClearPane(Pane pane) override { window_.ClearPane(pane); }
  void ShowMessage(std::string_view text, std::string_view title, BoxIcon icon) override {
    window_.ShowMessage(text, title, icon);
  }
  void SetVisible(Control control, bool visible) override { window_.SetVisible(control, visible); }
  void SetEnabled(Control control, bool enabled) override { window_.SetEnabled(control, enabled); }
  std::string CellText(int col, int row) const override { return plan_.Rows.Cell(col, row); }
  void SetCellText(int col, int row, std::string_view text) override;
  int RowCount() const override { return plan_.RowCount; }
  int ColCount() const override { return plan_.ColCount; }
  int GridWidth() const override { return window_.GridWidth(); }
  int ColWidth(int col) const override { return window_.ColWidth(col); }
  void SetColWidth(int col, int width) override { window_.SetColWidth(col, width); }
  GridCell CellAt(int x, int y) const override { return window_.CellAt(x, y); }
  bool IsChecked(Control checkBox) const override;
  std::string EditText(Control edit) const override;
  bool RunOpenDialog() override { return window_.RunOpenDialog(); }
  std::string OpenDialogFileName() const override { return plan_.OpenDialogFileName; }
  bool RunSaveDialog() override { return window_.RunSaveDialog(); }
  std::string SaveDialogFileName() const override { return window_.SaveDialogFileName(); }
  std::string ShownDirectory() const override { return plan_.ShownDirectory; }
  // Asked of the disk here, on the worker, not of the window.
  bool FileExists(std::string_view path) const override;
  void CloseWindow() override { window_.CloseWindow(); }

 private:
  WorkPlan plan_;
  Toolkit& window_;
};

}  // namespace k7
