#include "support/FakeToolkit.h"

#include <filesystem>

namespace k7::test {

FakeToolkit::FakeToolkit(int rows, int cols, int gridWidth)
    : rows_(rows),
      cols_(cols),
      gridWidth_(gridWidth),
      cells_(static_cast<std::size_t>(rows * cols)),
      colWidths_(static_cast<std::size_t>(cols), 83) {}

void FakeToolkit::AppendLine(Pane pane, std::string_view line) {
  (pane == Pane::Log ? log : status).emplace_back(line);
}

void FakeToolkit::ClearPane(Pane pane) { (pane == Pane::Log ? log : status).clear(); }

void FakeToolkit::ShowMessage(std::string_view text, std::string_view title, BoxIcon icon) {
  boxes.push_back({std::string(text), std::string(title), icon});
}

void FakeToolkit::SetVisible(std::string_view control, bool value) {
  visible.insert_or_assign(std::string(control), value);
}

void FakeToolkit::SetEnabled(std::string_view control, bool value) {
  enabled.insert_or_assign(std::string(control), value);
}

std::string FakeToolkit::CellText(int col, int row) const {
  if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return {};
  return cells_[static_cast<std::size_t>(row * cols_ + col)];
}

void FakeToolkit::SetCellText(int col, int row, std::string_view text) {
  if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return;
  cells_[static_cast<std::size_t>(row * cols_ + col)] = text;
}

void FakeToolkit::SetColWidth(int col, int width) {
  colWidths_.at(static_cast<std::size_t>(col)) = width;
}

GridCell FakeToolkit::CellAt(int x, int y) const {
  if (y < 0 || x < 0) return {};
  const int row = topRow + y / rowHeight;
  if (row >= rows_) return {};
  int left = 0;
  for (int col = 0; col < cols_; ++col) {
    left += colWidths_[static_cast<std::size_t>(col)];
    if (x < left) return {col, row};
  }
  return {};
}

bool FakeToolkit::IsChecked(std::string_view checkBox) const {
  const auto it = checked.find(checkBox);
  return it != checked.end() && it->second;
}

std::string FakeToolkit::EditText(std::string_view edit) const {
  const auto it = edits.find(edit);
  return it == edits.end() ? std::string() : it->second;
}

bool FakeToolkit::RunOpenDialog() {
  if (openAnswers.empty()) return false;
  std::string answer = openAnswers.front();
  openAnswers.pop_front();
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
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::path(path), error);
}

}  // namespace k7::test
