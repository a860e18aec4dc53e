/*
 * Unpacks the editor state into the arguments of the join's own functions, which share these names
 * and are told apart by their parameters.
 */
#include "session/Joining.h"

#include "join/JoinList.h"
#include "join/JoinWriter.h"
#include "session/EditorState.h"

namespace k7 {
namespace {

// The three fields a write needs beyond the list; choosing and adding files take the header and
// the grid width instead.
JoinState JoinStateOf(EditorState& state) { return {state.Header, state.SineSampleIndex, state.ExtendedMode}; }

}  // namespace

void ChooseJoinFile(EditorState& state, Toolkit& toolkit) {
  // The JoinList as first argument selects the join's function; passing `state` there would make
  // the wrapper call itself.
  ChooseJoinFile(state.Joins, state.Header, state.GridWidth, toolkit);
}

void AddJoinFile(EditorState& state, Toolkit& toolkit, const std::string& path) {
  AddJoinFile(state.Joins, state.Header, state.GridWidth, toolkit, path);
}

void SaveJoinedFile(EditorState& state, Toolkit& toolkit, WorkProgress* progress, bool inputMarkers) {
  SaveJoinedFile(state.Joins, JoinStateOf(state), toolkit, progress, inputMarkers);
}

// The state is const here: choosing the output needs only the join list.
bool ChooseJoinOutput(const EditorState& state, Toolkit& toolkit) { return ChooseJoinOutput(state.Joins, toolkit); }

void WriteChosenJoin(EditorState& state, Toolkit& toolkit, WorkProgress* progress, bool inputMarkers) {
  WriteChosenJoin(state.Joins, JoinStateOf(state), toolkit, progress, inputMarkers);
}

void WriteJoinedFile(EditorState& state, Toolkit& toolkit, const JoinOptions& options, WorkProgress* progress) {
  WriteJoinedFile(state.Joins, JoinStateOf(state), toolkit, options, progress);
}

}  // namespace k7
