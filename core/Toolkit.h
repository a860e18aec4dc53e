#pragma once
// The few operations of the window that the handlers' logic needs: what it shows (WindowPosts)
// and what it answers (cells, controls, dialogs). The window implements them with Qt; tests and
// the command-line program implement them with plain objects. Controls are named by Control.
// The window's own implementation is called on the user-interface thread only. Long work on a
// worker reads a plan taken when it starts and posts what it shows (session/WorkPlan.h); it
// never asks the window's thread for an answer.

#include <string>
#include <string_view>

#include "core/RowTags.h"
#include "core/WindowPosts.h"

namespace k7 {

struct GridCell {
  int col = -1;  // -1 where no cell lies under the point
  int row = -1;
};

class Toolkit : public WindowPosts {
 public:
  // The segment table; a cell never written is "".
  virtual std::string CellText(int col, int row) const = 0;
  virtual int RowCount() const = 0;
  // How many rows a load may fill: the grid's own rows where they are fixed (the window's 100);
  // a table that grows as its rows are written (the command line's) takes any number.
  virtual int RowLimit() const { return RowCount(); }
  virtual int ColCount() const = 0;
  virtual int GridWidth() const = 0;  // pixels
  virtual int ColWidth(int col) const = 0;
  // The cell under a point in the grid's own pixel coordinates, following its scrolling.
  virtual GridCell CellAt(int x, int y) const = 0;
  // The tags a row carries beside its cells (a CUE sheet's track), kept with the table by the
  // toolkits that keep one; none elsewhere.
  virtual RowTags RowTagsOf(int /*row*/) const { return {}; }
  virtual void SetRowTags(int /*row*/, const RowTags& /*tags*/) {}

  virtual bool IsChecked(Control checkBox) const = 0;
  virtual std::string EditText(Control edit) const = 0;

  // Modal file dialogs: true when the user chose a file. The file name chosen last is kept.
  virtual bool RunOpenDialog() = 0;
  virtual std::string OpenDialogFileName() const = 0;
  virtual bool RunSaveDialog() = 0;
  virtual std::string SaveDialogFileName() const = 0;

  virtual std::string ShownDirectory() const = 0;
  // True only for an existing regular file (not a directory).
  virtual bool FileExists(std::string_view path) const = 0;
};

}  // namespace k7
