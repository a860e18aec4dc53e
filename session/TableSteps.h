#pragma once
// One user action's changes to the segment table as one undo step, and undo and redo of them.
// The handlers run over the window's table (WindowTable), whose list and history these read and
// write; the toolkit shows the log and the join's write.

#include <string>
#include <string_view>
#include <utility>

#include "core/Toolkit.h"
#include "segments/TableHistory.h"
#include "session/EditorState.h"
#include "session/WindowTable.h"

namespace k7 {

// Runs `action` with a step labelled `label` open, closed however the action ends (an error it
// raises goes on, its changes kept as one step).
template <typename Action>
void AsTableStep(EditorState& state, TableHistory& history, const std::string& label, Action&& action) {
  struct Closer {
    EditorState& state;
    TableHistory& history;
    ~Closer() { history.End(state.MarkRow, state.Joins.Count); }
  };
  history.Begin(label, state.MarkRow, state.Joins.Count);
  const Closer closer{state, history};
  std::forward<Action>(action)();
}

// A cell the user typed into the grid: into the list as a step of its own ("edit cell").
void TypeCell(EditorState& state, WindowTable& table, int col, int row, std::string_view text);

// Takes back the last step done (or makes the last one undone again), its mark row and join
// list length with it (the join's write enabled while the list holds an entry),
// and logs "undo: mark end, row 3" ("redo: ..."). Nothing while a step is open (a drag in hand)
// or when there is nothing to take back. True when a step was taken back or made again.
bool UndoTableStep(EditorState& state, Toolkit& toolkit, WindowTable& table);
bool RedoTableStep(EditorState& state, Toolkit& toolkit, WindowTable& table);

}  // namespace k7
