/*
 * Backs the window's operations with a PlainGrid, per-row tags and public containers, so code
 * written against Toolkit can run without a window. A test sets the fields that queries read, runs
 * the code, then inspects what it left in the others. Cell and width calls go straight to the
 * grid, and tag calls to a separate store keyed by row.
 */
#pragma once
// The window's operations over plain data, for tests. Dialogs answer from queues the test
// fills; message boxes are recorded, never shown.

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "core/PlainGrid.h"
#include "core/Toolkit.h"
#include "support/ControlPrinting.h"

namespace k7::test {

struct Box {
  std::string text;
  std::string title;
  BoxIcon icon;
  // Compares text, title and icon together, so an expected box must match in all three.
  bool operator==(const Box&) const = default;
};

class FakeToolkit : public Toolkit {
 public:
  // Five columns is the least that gives the grid a column 4, the last one SetRow fills.
  FakeToolkit(int rows = 100, int cols = 5, int gridWidth = 441);

  void AppendLine(Pane pane, std::string_view line) override;
  void ClearPane(Pane pane) override;
  void ShowMessage(std::string_view text, std::string_view title, BoxIcon icon) override;
  void SetVisible(Control control, bool visible) override;
  void SetEnabled(Control control, bool enabled) override;
  std::string CellText(int col, int row) const override { return grid_.Cell(col, row); }
  void SetCellText(int col, int row, std::string_view text) override { grid_.SetCell(col, row, text); }
  int RowCount() const override { return grid_.rows(); }
  int ColCount() const override { return grid_.cols(); }
  // Held apart from the column widths: SetColWidth leaves this total as it was.
  int GridWidth() const override { return gridWidth_; }
  int ColWidth(int col) const override { return grid_.Width(col); }
  void SetColWidth(int col, int width) override { grid_.SetWidth(col, width); }
  GridCell CellAt(int x, int y) const override;
  RowTags RowTagsOf(int row) const override { return rowTags_.Of(row); }
  void SetRowTags(int row, const RowTags& tags) override { rowTags_.Set(row, tags); }
  bool IsChecked(Control checkBox) const override;
  std::string EditText(Control edit) const override;
  bool RunOpenDialog() override;
  // Reads the public field directly, so a test can preset the name without running the dialog.
  std::string OpenDialogFileName() const override { return openFileName; }
  bool RunSaveDialog() override;
  std::string SaveDialogFileName() const override { return saveFileName; }
  std::string ShownDirectory() const override { return shownDirectory; }
  bool FileExists(std::string_view path) const override;
  // Only raises a flag; the object goes on answering afterwards.
  void CloseWindow() override { closed = true; }

  // A segment table row's columns 1 to 4.
  void SetRow(int row, const std::string& flag, const std::string& start, const std::string& end,
              const std::string& title);

  // Inspection and set-up.
  std::vector<std::string> log;
  std::vector<std::string> status;
  std::vector<Box> boxes;
  // Reading these maps with operator[] adds a false entry for a Control that has none; use find or
  // contains to tell "false" from "no entry".
  std::map<Control, bool> enabled;
  std::map<Control, bool> visible;
  std::map<Control, bool> checked;
  std::map<Control, std::string> edits;
  // Each dialog run takes the next answer: a path, or "" for cancel.
  std::deque<std::string> openAnswers;
  std::deque<std::string> saveAnswers;
  std::string openFileName;
  std::string saveFileName;
  std::string shownDirectory;
  int rowHeight = 13;  // for CellAt
  int topRow = 0;      // first row shown, for CellAt
  bool closed = false;

 private:
  PlainGrid grid_;
  RowTagsByRow rowTags_;
  int gridWidth_;
};

}  // namespace k7::test
