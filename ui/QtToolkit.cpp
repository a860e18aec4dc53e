/*
 * Carries out the logic's requests on the main window's Qt widgets, turning UTF-8 texts into Qt
 * strings and back. Controls are looked up from the window at each call, while the panes, the grid
 * and the dialogs come from the widget set given at construction. Message boxes and file dialogs
 * run through the prompter. An accepted dialog leaves its file name in a field, which the matching
 * getter returns until a later run replaces it.
 */
#include "ui/QtToolkit.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <utility>

#include "ui/ControlWidget.h"
#include "ui/DirectoryList.h"
#include "ui/Prompter.h"
#include "ui/QtText.h"
#include "ui/WindowTexts.h"

namespace k7 {

QtToolkit::QtToolkit(const MainWindowWidgets& widgets, Prompter& prompter)
    : widgets_(widgets), prompter_(prompter) {}

// May be null: the callers test for it, so a control without a widget is passed over, or reads as
// unchecked or empty.
QWidget* QtToolkit::Widget(Control control) const { return FindControl(*widgets_.window, control); }

QPlainTextEdit* QtToolkit::PaneWidget(Pane pane) const {
  return pane == Pane::Log ? widgets_.logPane : widgets_.statusPane;
}

void QtToolkit::AppendLine(Pane pane, std::string_view line) {
  QPlainTextEdit* widget = PaneWidget(pane);
  widget->appendPlainText(pane == Pane::Status ? StatusText(line) : Q(line));
  // The log follows its latest line, wherever the user left the text cursor.
  if (pane == Pane::Log) widget->verticalScrollBar()->setValue(widget->verticalScrollBar()->maximum());
}

void QtToolkit::ClearPane(Pane pane) { PaneWidget(pane)->clear(); }

void QtToolkit::ShowMessage(std::string_view text, std::string_view title, BoxIcon icon) {
  prompter_.ShowMessage(widgets_.window, BoxText(text), BoxText(title), icon);
}

void QtToolkit::SetVisible(Control control, bool visible) {
  if (QWidget* widget = Widget(control)) widget->setVisible(visible);
}

void QtToolkit::SetEnabled(Control control, bool enabled) {
  if (QWidget* widget = Widget(control)) widget->setEnabled(enabled);
}

std::string QtToolkit::CellText(int col, int row) const {
  // Qt takes the row first, the toolkit's calls the column first. A cell never written has no item
  // and reads as empty.
  const QTableWidgetItem* item = widgets_.grid->item(row, col);
  return item != nullptr ? item->text().toStdString() : std::string();
}

void QtToolkit::SetCellText(int col, int row, std::string_view text) {
  if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) return;
  if (QTableWidgetItem* item = widgets_.grid->item(row, col)) {
    item->setText(Q(text));
  } else {
    // The grid takes ownership of the new item.
    widgets_.grid->setItem(row, col, new QTableWidgetItem(Q(text)));
  }
}

int QtToolkit::RowCount() const { return widgets_.grid->rowCount(); }
int QtToolkit::ColCount() const { return widgets_.grid->columnCount(); }
int QtToolkit::GridWidth() const { return widgets_.grid->width(); }
int QtToolkit::ColWidth(int col) const { return widgets_.grid->columnWidth(col); }
void QtToolkit::SetColWidth(int col, int width) { widgets_.grid->setColumnWidth(col, width); }

GridCell QtToolkit::CellAt(int x, int y) const {
  const int row = widgets_.grid->rowAt(y);
  const int col = widgets_.grid->columnAt(x);
  // Qt answers -1 where no row or column lies; one miss is enough to give the default cell.
  if (row < 0 || col < 0) return {};
  return {col, row};
}

bool QtToolkit::IsChecked(Control checkBox) const {
  const auto* box = qobject_cast<QCheckBox*>(Widget(checkBox));
  return box != nullptr && box->isChecked();
}

std::string QtToolkit::EditText(Control edit) const {
  const auto* line = qobject_cast<QLineEdit*>(Widget(edit));
  return line != nullptr ? line->text().toStdString() : std::string();
}

bool QtToolkit::RunOpenDialog() {
  if (chosenForNextOpen_) {
    // Emptied as it is read, so the choice answers one run and the next shows the dialog again.
    openFileName_ = *std::exchange(chosenForNextOpen_, std::nullopt);
    // The dialog is left as if the user had chosen the file in it: the next one starts beside it.
    widgets_.openDialog->setDirectory(QFileInfo(Q(openFileName_)).absolutePath());
    widgets_.openDialog->selectFile(Q(openFileName_));
    return true;
  }
  const QString chosen = prompter_.RunFileDialog(*widgets_.openDialog);
  // Cancelling keeps the file name of the last successful run.
  if (chosen.isEmpty()) return false;
  openFileName_ = chosen.toStdString();
  return true;
}

bool QtToolkit::RunSaveDialog() {
  const QString chosen = prompter_.RunFileDialog(*widgets_.saveDialog);
  if (chosen.isEmpty()) return false;
  saveFileName_ = chosen.toStdString();
  return true;
}

std::string QtToolkit::ShownDirectory() const { return widgets_.directories->directory().toStdString(); }

// A directory of that name does not count as a file.
bool QtToolkit::FileExists(std::string_view path) const { return QFileInfo(Q(path)).isFile(); }

void QtToolkit::CloseWindow() { widgets_.window->close(); }

}  // namespace k7
