/*
 * Hands each call on to a wrapped toolkit and returns its answer unchanged, keeping no state but
 * the reference. A derived class overrides the calls it wants to answer itself. The wrapped
 * toolkit knows nothing of those overrides: calls it makes on itself still get its own answers. A
 * method added to Toolkit needs a line here too, or it stops at the base class.
 */
#pragma once
// A toolkit that passes every call to another: the base of toolkits that change how a few calls
// answer (the table read from a list) and leave the rest to the window's.
// Threads: those of the toolkit it passes to.

#include "core/Toolkit.h"

namespace k7 {

class ForwardingToolkit : public Toolkit {
 public:
  // Only a reference is kept, so the wrapped toolkit has to outlive this one.
  explicit ForwardingToolkit(Toolkit& to) : to_(to) {}

  void AppendLine(Pane pane, std::string_view line) override { to_.AppendLine(pane, line); }
  void ClearPane(Pane pane) override { to_.ClearPane(pane); }
  void ShowMessage(std::string_view text, std::string_view title, BoxIcon icon) override {
    to_.ShowMessage(text, title, icon);
  }
  void SetVisible(Control control, bool visible) override { to_.SetVisible(control, visible); }
  void SetEnabled(Control control, bool enabled) override { to_.SetEnabled(control, enabled); }
  // CellText and RowCount are forwarded separately: a class that supplies its own table has to
  // override both, or its rows are counted by the wrapped table.
  std::string CellText(int col, int row) const override { return to_.CellText(col, row); }
  void SetCellText(int col, int row, std::string_view text) override { to_.SetCellText(col, row, text); }
  int RowCount() const override { return to_.RowCount(); }
  int RowLimit() const override { return to_.RowLimit(); }
  int ColCount() const override { return to_.ColCount(); }
  int GridWidth() const override { return to_.GridWidth(); }
  int ColWidth(int col) const override { return to_.ColWidth(col); }
  void SetColWidth(int col, int width) override { to_.SetColWidth(col, width); }
  GridCell CellAt(int x, int y) const override { return to_.CellAt(x, y); }
  RowTags RowTagsOf(int row) const override { return to_.RowTagsOf(row); }
  void SetRowTags(int row, const RowTags& tags) override { to_.SetRowTags(row, tags); }
  bool IsChecked(Control checkBox) const override { return to_.IsChecked(checkBox); }
  std::string EditText(Control edit) const override { return to_.EditText(edit); }
  // The dialog's result and its file name are two calls; overriding one alone would pair an answer
  // with the other toolkit's name. The save dialog's pair is alike.
  bool RunOpenDialog() override { return to_.RunOpenDialog(); }
  std::string OpenDialogFileName() const override { return to_.OpenDialogFileName(); }
  bool RunSaveDialog() override { return to_.RunSaveDialog(); }
  std::string SaveDialogFileName() const override { return to_.SaveDialogFileName(); }
  std::string ShownDirectory() const override { return to_.ShownDirectory(); }
  bool FileExists(std::string_view path) const override { return to_.FileExists(path); }
  void CloseWindow() override { to_.CloseWindow(); }

 private:
  Toolkit& to_;
};

}  // namespace k7
