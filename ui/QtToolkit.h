#pragma once
// The toolkit operations over the Qt widgets of the main window.

#include <QString>
#include <optional>
#include <string>

#include "core/Toolkit.h"

class QFileDialog;
class QPlainTextEdit;
class QTableWidget;
class QWidget;

namespace k7 {

class DirectoryList;
class Prompter;

struct MainWindowWidgets {
  QWidget* window;
  QTableWidget* grid;
  QPlainTextEdit* logPane;
  QPlainTextEdit* statusPane;
  DirectoryList* directories;
  QFileDialog* openDialog;
  QFileDialog* saveDialog;
};

class QtToolkit : public Toolkit {
 public:
  QtToolkit(const MainWindowWidgets& widgets, Prompter& prompter);

  void AppendLine(Pane pane, std::string_view line) override;
  void ClearPane(Pane pane) override;
  void ShowMessage(std::string_view text, std::string_view title, BoxIcon icon) override;
  void SetVisible(Control control, bool visible) override;
  void SetEnabled(Control control, bool enabled) override;
  std::string CellText(int col, int row) const override;
  void SetCellText(int col, int row, std::string_view text) override;
  int RowCount() const override;
  int ColCount() const override;
  int GridWidth() const override;
  int ColWidth(int col) const override;
  void SetColWidth(int col, int width) override;
  GridCell CellAt(int x, int y) const override;
  bool IsChecked(Control checkBox) const override;
  std::string EditText(Control edit) const override;
  bool RunOpenDialog() override;
  std::string OpenDialogFileName() const override { return openFileName_; }
  bool RunSaveDialog() override;
  std::string SaveDialogFileName() const override { return saveFileName_; }
  std::string ShownDirectory() const override;
  bool FileExists(std::string_view path) const override;
  void CloseWindow() override;

  // The next RunOpenDialog answers with `path` without showing the dialog, as if the user had
  // chosen it there: a file dropped on the window, or named on its command line.
  void ChooseInNextOpenDialog(const std::string& path) { chosenForNextOpen_ = path; }

 private:
  QWidget* Widget(Control control) const;
  QPlainTextEdit* PaneWidget(Pane pane) const;

  MainWindowWidgets widgets_;
  Prompter& prompter_;
  std::string openFileName_;
  std::string saveFileName_;
  std::optional<std::string> chosenForNextOpen_;
};

}  // namespace k7
