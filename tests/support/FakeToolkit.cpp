/*
 * Keeps what the program shows in plain containers and answers its questions from fields and
 * queues that the test fills. Cells and column widths live in a grid; panes, boxes and control
 * states are recorded as they arrive.
 */
#include "support/FakeToolkit.h"

#include <filesystem>

#include "support/SegmentRow.h"

namespace k7::test {

FakeToolkit::FakeToolkit(int rows, int cols, int gridWidth) : grid_(rows, cols, 83), gridWidth_(gridWidth) {}

void FakeToolkit::AppendLine(Pane pane, std::string_view line) {
  (pane == Pane::Log ? log : status).emplace_back(line);
}

void FakeToolkit::ClearPane(Pane pane) { (pane == Pane::Log ? log : status).clear(); }

void FakeToolkit::ShowMessage(std::string_view text, std::string_view title, BoxIcon icon) {
  boxes.push_back({std::string(text), std::string(title), icon});
}

void FakeToolkit::SetRow(int row, const std::string& flag, const std::string& start, const std::string& end,
                         const std::string& title) {
  SetSegmentRow(*this, row, flag, start, end, title);
}

void FakeToolkit::SetVisible(Control control, bool value) {
  // Only the latest value is kept, and a control that was not set has no entry.
  visible.insert_or_assign(control, value);
}

void FakeToolkit::SetEnabled(Control control, bool value) {
  enabled.insert_or_assign(control, value);
}

GridCell FakeToolkit::CellAt(int x, int y) const {
  // Division rounds towards zero, so without this check y = -5 would land on the top row.
  if (y < 0 || x < 0) return {};
  // With a row height of 13 and the first row on top, y = 30 is row 2.
  const int row = topRow + y / rowHeight;
  if (row >= grid_.rows()) return {};
  int left = 0;
  for (int col = 0; col < grid_.cols(); ++col) {
    left += grid_.Width(col);
    // An x exactly on a column's right edge belongs to the next column; past the last one the
    // default cell is returned.
    if (x < left) return {col, row};
  }
  return {};
}

bool FakeToolkit::IsChecked(Control checkBox) const {
  const auto it = checked.find(checkBox);
  // A box the test did not mention counts as unchecked.
  return it != checked.end() && it->second;
}

std::string FakeToolkit::EditText(Control edit) const {
  const auto it = edits.find(edit);
  return it == edits.end() ? std::string() : it->second;
}

bool FakeToolkit::RunOpenDialog() {
  if (openAnswers.empty()) return false;
  std::string answer = openAnswers.front();
  openAnswers.pop_front();
  // A cancel uses up its answer but leaves the earlier file name in place; an empty queue also
  // acts as a cancel.
  if (answer.empty()) return false;
  openFileName = answer;
  return true;
}

bool FakeToolkit::RunSaveDialog() {
  if (saveAnswers.empty()) return false;
  std::string answer = saveAnswers.front();
  saveAnswers.pop_front();
  if (answer.empty()) return false;
  saveFileName = answer;
  return true;
}

bool FakeToolkit::FileExists(std::string_view path) const {
  // With an error code the check does not throw on a bad path; it returns false, as it does for a
  // directory.
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::path(path), error);
}

}  // namespace k7::test
