/*
 * Takes a recorded step back, or makes it again, by writing its stored values into the table. Undo
 * writes the before values and redo the after values; each then sets the mark row and the join
 * list's length and logs the step. Both return false while a step is open or when the history has
 * none to give.
 */
#include "session/TableSteps.h"

#include <optional>

namespace k7 {
namespace {

// The entries past the length stay as they were, so the length alone takes a join step back.
void SetJoinCount(EditorState& state, Toolkit& toolkit, std::int32_t before, std::int32_t after) {
  if (before == after) return;
  state.Joins.Count = after;
  toolkit.SetEnabled(Control::WriteJoined, after > 0);
}

}  // namespace

void TypeCell(EditorState& state, WindowTable& table, int col, int row, std::string_view text) {
  AsTableStep(state, table.history(), "edit cell", [&] { table.SetCell(col, row, text); });
}

bool UndoTableStep(EditorState& state, Toolkit& toolkit, WindowTable& table) {
  if (table.history().Recording()) return false;
  const std::optional<TableStep> step = table.history().Undo();
  if (!step) return false;
  // Newest first, in case a step holds two changes to one cell: A to B, then B to C goes back to B
  // and then A, where oldest first would end at B.
  for (auto change = step->Changes.rbegin(); change != step->Changes.rend(); ++change) {
    table.SetCell(change->Col, change->Row, change->Before);
  }
  for (auto change = step->TagChanges.rbegin(); change != step->TagChanges.rend(); ++change) {
    table.SetTags(change->Row, change->Before);
  }
  state.MarkRow = step->MarkRowBefore;
  SetJoinCount(state, toolkit, step->JoinCountAfter, step->JoinCountBefore);
  Log(toolkit, "undo: " + StepText(*step));
  return true;
}

bool RedoTableStep(EditorState& state, Toolkit& toolkit, WindowTable& table) {
  if (table.history().Recording()) return false;
  const std::optional<TableStep> step = table.history().Redo();
  if (!step) return false;
  // Oldest first, so that same cell ends at C.
  for (const CellChange& change : step->Changes) table.SetCell(change.Col, change.Row, change.After);
  for (const TagsChange& change : step->TagChanges) table.SetTags(change.Row, change.After);
  state.MarkRow = step->MarkRowAfter;
  SetJoinCount(state, toolkit, step->JoinCountBefore, step->JoinCountAfter);
  Log(toolkit, "redo: " + StepText(*step));
  return true;
}

}  // namespace k7
