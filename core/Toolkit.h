#pragma once
// The few operations of the window that the handlers' logic needs. The window implements them
// with Qt; tests and the command-line program implement them with plain objects. Controls are
// named by Control.
// The window's own implementation is called on the user-interface thread only; logic running
// on a worker reaches it through a forwarding implementation (ui/UiThreadToolkit).

#include <string>
#include <string_view>

#include "core/Control.h"
#include "core/RowTags.h"

namespace k7 {

enum class Pane { Log, Status };  // Control::Log and Control::Status
enum class BoxIcon { None, Error };

struct GridCell {
  int col = -1;  // -1 where no cell lies under the point
  int row = -1;
};

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  virtual void AppendLine(Pane pane, std::string_view line) = 0;
  virtual void ClearPane(Pane pane) = 0;
  // A modal box with one OK button; returns when the user dismisses it.
  virtual void ShowMessage(std::string_view text, std::string_view title, BoxIcon icon) = 0;

  virtual void SetVisible(Control control, bool visible) = 0;
  virtual void SetEnabled(Control control, bool enabled) = 0;

  // The segment table (Control::SegmentTable); cells are (column, row) from 0, and a cell never
  // written is "".
  virtual std::string CellText(int col, int row) const = 0;
  virtual void SetCellText(int col, int row, std::string_view text) = 0;
  virtual int RowCount() const = 0;
  virtual int ColCount() const = 0;
  virtual int GridWidth() const = 0;  // pixels
  virtual int ColWidth(int col) const = 0;
  virtual void SetColWidth(int col, int width) = 0;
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
  virtual void CloseWindow() = 0;
};

inline void Log(Toolkit& toolkit, std::string_view line) { toolkit.AppendLine(Pane::Log, line); }

inline void ShowError(Toolkit& toolkit, std::string_view text, std::string_view title) {
  toolkit.ShowMessage(text, title, BoxIcon::None);
}

}  // namespace k7
