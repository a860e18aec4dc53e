#pragma once
// What long work (a split, a join, a list-file save) reads of the window, taken by value on the
// window's thread when the work starts: the table's rows and size, the shown directory, the
// check boxes and edits, the dialogs' file names. The work reads its plan through a PlanToolkit
// and never asks the window's thread for any of it; what the work shows (log lines, boxes, the
// enabling of controls, a save dialog the join asks for) still goes to the window.
// Threads: PlanOf on the window's thread; a PlanToolkit belongs to the worker that runs the work.

#include <map>
#include <string>

#include "core/ForwardingToolkit.h"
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

class PlanToolkit : public ForwardingToolkit {
 public:
  // Reads from `plan`; shows through `window`.
  PlanToolkit(WorkPlan plan, Toolkit& window) : ForwardingToolkit(window), plan_(std::move(plan)) {}

  std::string CellText(int col, int row) const override { return plan_.Rows.Cell(col, row); }
  void SetCellText(int col, int row, std::string_view text) override;
  RowTags RowTagsOf(int row) const override { return plan_.Rows.Tags(row); }
  void SetRowTags(int row, const RowTags& tags) override;
  int RowCount() const override { return plan_.RowCount; }
  int ColCount() const override { return plan_.ColCount; }
  bool IsChecked(Control checkBox) const override;
  std::string EditText(Control edit) const override;
  std::string OpenDialogFileName() const override { return plan_.OpenDialogFileName; }
  std::string ShownDirectory() const override { return plan_.ShownDirectory; }
  // Asked of the disk here, on the worker, not of the window.
  bool FileExists(std::string_view path) const override;

 private:
  WorkPlan plan_;
};

}  // namespace k7
