#include "session/WorkPlan.h"

#include <sys/stat.h>

#include <cstdint>

namespace k7 {

WorkPlan PlanOf(const Toolkit& window, const SegmentList& rows) {
  WorkPlan plan{rows, window.RowCount(), window.ColCount(), window.ShownDirectory(), window.OpenDialogFileName(), {}, {}};
  for (int value = 0; value <= static_cast<int>(Control::SquareValue); ++value) {
    const auto control = static_cast<Control>(value);
    plan.Checked[control] = window.IsChecked(control);
    plan.Edits[control] = window.EditText(control);
  }
  return plan;
}

void PlanToolkit::SetCellText(int col, int row, std::string_view text) {
  plan_.Rows.SetCell(col, row, text);
  ForwardingToolkit::SetCellText(col, row, text);
}

void PlanToolkit::SetRowTags(int row, const RowTags& tags) {
  plan_.Rows.SetTags(row, tags);
  ForwardingToolkit::SetRowTags(row, tags);
}

bool PlanToolkit::FileExists(std::string_view path) const {
  struct stat info {};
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

}  // namespace k7
