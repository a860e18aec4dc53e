/*
 * Copies the window's state into a plan once, then answers the worker's questions from that copy.
 * Cell writes change the copy and are posted to the window too, while row tags stay in the copy.
 * Questions the plan cannot answer throw, apart from a file's existence, which the disk answers.
 */
#include "session/WorkPlan.h"

#include <sys/stat.h>

#include <cstdint>
#include <stdexcept>

namespace k7 {
namespace {

// Being noreturn lets the overrides below that return a value end without a return statement.
[[noreturn]] void AskedOfTheWindow(const char* what) {
  throw std::logic_error(std::string("long work asked the window for ") + what);
}

}  // namespace

WorkPlan PlanOf(const Toolkit& window, const SegmentList& rows) {
  WorkPlan plan{rows,
                window.RowCount(),
                window.ColCount(),
                window.ShownDirectory(),
                window.OpenDialogFileName(),
                window.SaveDialogFileName(),
                {},
                {}};
  // Only controls numbered 0 through SquareValue are copied; one numbered above it would later
  // read as unchecked and empty.
  for (int value = 0; value <= static_cast<int>(Control::SquareValue); ++value) {
    const auto control = static_cast<Control>(value);
    plan.Checked[control] = window.IsChecked(control);
    plan.Edits[control] = window.EditText(control);
  }
  return plan;
}

void PlanToolkit::SetCellText(int col, int row, std::string_view text) {
  plan_.Rows.SetCell(col, row, text);
  window_.SetCellText(col, row, text);
}

// The window's grid shows no tags, so only the plan's rows take them.
void PlanToolkit::SetRowTags(int row, const RowTags& tags) { plan_.Rows.SetTags(row, tags); }

bool PlanToolkit::FileExists(std::string_view path) const {
  struct stat info {};
  // stat follows links, so a link to a regular file counts, while a directory or a path stat fails
  // on does not.
  return ::stat(std::string(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool PlanToolkit::IsChecked(Control checkBox) const {
  const auto found = plan_.Checked.find(checkBox);
  return found != plan_.Checked.end() && found->second;
}

std::string PlanToolkit::EditText(Control edit) const {
  const auto found = plan_.Edits.find(edit);
  return found != plan_.Edits.end() ? found->second : std::string();
}

int PlanToolkit::GridWidth() const { AskedOfTheWindow("the grid's width"); }
int PlanToolkit::ColWidth(int) const { AskedOfTheWindow("a column's width"); }
GridCell PlanToolkit::CellAt(int, int) const { AskedOfTheWindow("the cell under a point"); }
bool PlanToolkit::RunOpenDialog() { AskedOfTheWindow("the open dialog"); }
bool PlanToolkit::RunSaveDialog() { AskedOfTheWindow("the save dialog"); }

}  // namespace k7
