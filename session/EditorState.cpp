/*
 * Empties the table together with the state tied to it, chooses between the opened source and its
 * fallback, and copies long work's results back.
 */
#include "session/EditorState.h"

#include "core/Toolkit.h"
#include "segments/SegmentTable.h"

namespace k7 {

void ClearSegmentTable(EditorState& state, Toolkit& toolkit) {
  ResetSegmentRows(toolkit);
  state.MarkRow = 0;
  ForgetJoinList(state, toolkit);
}

void ForgetJoinList(EditorState& state, Toolkit& toolkit) {
  state.Joins.Count = 0;
  toolkit.SetEnabled(Control::WriteJoined, false);
}

std::string SourcePathOf(const EditorState& state, const Toolkit& toolkit) {
  // The dialog may already name a file that was refused, so an opened source's own path wins.
  return state.Source ? state.Source->Path : toolkit.OpenDialogFileName();
}

const WaveHeader& SourceHeaderOf(const EditorState& state) { return state.Source ? state.Source->Header : state.Header; }

// Fields not copied here keep the window's values, even where the copy differs.
void TakeLongWorkResults(EditorState& window, const EditorState& work) {
  window.Header = work.Header;
  window.DataStart = work.DataStart;
  window.SineSampleIndex = work.SineSampleIndex;
}

}  // namespace k7
