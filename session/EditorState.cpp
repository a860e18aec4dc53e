/*
 * Numbers and blanks the segment grid, and carries the results of long work from its copy of the
 * state into the window's.
 */
#include "session/EditorState.h"

#include "core/Toolkit.h"

namespace k7 {

void NumberSegmentRows(Toolkit& toolkit) {
  for (int row = 0; row < toolkit.RowCount(); ++row) {
    toolkit.SetCellText(0, row, std::to_string(row + 1));
  }
}

void ClearSegmentTable(EditorState& state, Toolkit& toolkit) {
  for (int row = 0; row < toolkit.RowCount(); ++row) {
    toolkit.SetCellText(0, row, std::to_string(row + 1));
    for (int col = 1; col < toolkit.ColCount(); ++col) toolkit.SetCellText(col, row, "");
  }
  state.MarkRow = 0;
  state.JoinCount = 0;
  toolkit.SetEnabled(Control::WriteJoined, false);
}

// Copies these fields alone, so the window's other fields keep their own values; a further field
// that long work changes must be added here.
void TakeLongWorkResults(EditorState& window, const EditorState& work) {
  window.Header = work.Header;
  window.DataStart = work.DataStart;
  window.SineSampleIndex = work.SineSampleIndex;
}

}  // namespace k7
