#pragma once
// The window's operations for the command-line program: log lines to standard output, each
// message box to standard error as "TITLE: TEXT" (a Japanese box followed by its English line),
// the table in memory, and progress on standard error while it is a terminal. The table starts
// with the window's 100 rows and grows to as many as a load fills.

#include <cstdio>
#include <iostream>
#include <map>
#include <string>

#include "core/PlainGrid.h"
#include "core/Toolkit.h"

namespace k7 {

class TerminalProgress;

class CliToolkit : public Toolkit {
 public:
  CliToolkit();

  void AppendLine(Pane pane, std::string_view line) override;
  void ClearPane(Pane pane) override;
  void ShowMessage(std::string_view text, std::string_view title, BoxIcon icon) override;
  void SetVisible(Control, bool) override {}
  void SetEnabled(Control, bool) override {}
  std::string CellText(int col, int row) const override { return grid_.Cell(col, row); }
  void SetCellText(int col, int row, std::string_view text) override { grid_.SetCell(col, row, text); }
  int RowCount() const override { return grid_.rows(); }
  int RowLimit() const override;
  int ColCount() const override { return grid_.cols(); }
  int GridWidth() const override;
  int ColWidth(int col) const override { return grid_.Width(col); }
  void SetColWidth(int col, int width) override { grid_.SetWidth(col, width); }
  GridCell CellAt(int, int) const override { return {}; }
  RowTags RowTagsOf(int row) const override { return rowTags_.Of(row); }
  void SetRowTags(int row, const RowTags& tags) override { rowTags_.Set(row, tags); }
  bool IsChecked(Control checkBox) const override;
  std::string EditText(Control) const override { return {}; }
  bool RunOpenDialog() override { return !openFileName.empty(); }
  std::string OpenDialogFileName() const override { return openFileName; }
  bool RunSaveDialog() override { return false; }
  std::string SaveDialogFileName() const override { return {}; }
  std::string ShownDirectory() const override { return directory; }
  bool FileExists(std::string_view path) const override;
  void CloseWindow() override {}

  // Shows a line on standard error in place of the previous one, while it is a terminal.
  void Progress(const std::string& line);
  void EndProgress();

  // --quiet: no log lines and no progress line; boxes still show, and so do the log lines that
  // say why a row is passed over (on standard error). A line saying a chunk is not carried goes
  // there whether quiet or not.
  void Quiet();

  // A line giving the reason for a failing exit or for something left out, as
  // "kolbrane7-cli: LINE" on standard error ("kolbrane7-cli: SOURCE: LINE" once `reasonSource`
  // is set), unless the log already puts it there.
  void ShowReason(std::string_view line);

  // Shows "Cannot write output file" and the system's reason when what went to standard output
  // did not all reach it (a full disk, an I/O error, or it was closed at start), for the
  // commands whose standard output is their product.
  void CheckStandardOutput();

  bool boxShown() const { return boxShown_; }
  // The exit status of a command that ends here: 1 after a box, 0 otherwise.
  int ExitStatus() const { return boxShown_ ? 1 : 0; }

  std::string openFileName;  // the source of a split
  std::string directory;     // where segments go
  std::string reasonSource;  // one of several sources: the one the reason lines are of
  bool muteLog = false;      // log lines dropped, while standard output carries a file
  std::ostream* logStream = &std::cout;  // where log lines go
  std::map<Control, bool> checked;
  // The progress line of the run, which the status pane's row numbers label ("writing segment
  // 3"); none: the row number alone makes the line.
  TerminalProgress* progress = nullptr;

 private:
  PlainGrid grid_;
  RowTagsByRow rowTags_;
  bool terminal_;
  bool progressShown_ = false;
  std::string progressLine_;
  bool boxShown_ = false;
};

}  // namespace k7
