#pragma once
// What long work (a split, a join, a list-file save) reads of the window, taken by value on the
// window's thread when the work starts: the table's rows and size, the shown directory, the
// check boxes and edits, the dialogs' file names (a dialog the work needs is run before it
// starts). The work reads its plan through a PlanToolkit, which posts what the work shows (log
// lines, status, boxes, the enabling of controls, cell writes) and asks the window's thread for
// nothing.
// Threads: PlanOf on the window's thread; a PlanToolkit and its plan belong to the worker that
// runs the work, and reach the window only through the WindowPosts given, which posts.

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
  std::string SaveDialogFileName;
  std::map<Control, bool> Checked;
  std::map<Control, std::string> Edits;
};

// The plan of `window` (whose table is `rows`) as it stands now.
WorkPlan PlanOf(const Toolkit& window, const SegmentList& rows);

class PlanToolkit : public Toolkit {
 public:
  // Reads from `plan`; shows through `window`.
  PlanToolkit(WorkPlan plan, WindowPosts& window) : plan_(std::move(plan)), window_(window) {}

  void AppendLine(Pane pane, std::string_view line) override { window_.AppendLine(pane, line); }
  void ClearPane(Pane pane) override { window_.ClearPane(pane); }
  void ShowMessage(std::string_view text, std::string_view title, BoxIcon icon) override {
    window_.ShowMessage(text, title, icon);
  }
  void SetVisible(Control control, bool visible) override { window_.SetVisible(control, visible); }
  void SetEnabled(Control control, bool enabled) override { window_.SetEnabled(control, enabled); }
  // Into the plan's rows as well, which the work reads on.
  void SetCellText(int col, int row, std::string_view text) override;
  void SetColWidth(int col, int width) override { window_.SetColWidth(col, width); }
  void CloseWindow() override { window_.CloseWindow(); }

  std::string CellText(int col, int row) const override { return plan_.Rows.Cell(col, row); }
  RowTags RowTagsOf(int row) const override { return plan_.Rows.Tags(row); }
  void SetRowTags(int row, const RowTags& tags) override;
  int RowCount() const override { return plan_.RowCount; }
  int ColCount() const override { return plan_.ColCount; }
  bool IsChecked(Control checkBox) const override;
  std::string EditText(Control edit) const override;
  std::string OpenDialogFileName() const override { return plan_.OpenDialogFileName; }
  std::string SaveDialogFileName() const override { return plan_.SaveDialogFileName; }
  std::string ShownDirectory() const override { return plan_.ShownDirectory; }
  // Asked of the disk here, on the worker, not of the window.
  bool FileExists(std::string_view path) const override;

  // The grid's geometry and the dialogs are the window's alone: long work that asks for them
  // is a fault, raised as std::logic_error (which the event guard shows).
  int GridWidth() const override;
  int ColWidth(int col) const override;
  GridCell CellAt(int x, int y) const override;
  bool RunOpenDialog() override;
  bool RunSaveDialog() override;

 private:
  WorkPlan plan_;
  WindowPosts& window_;
};

}  // namespace k7
