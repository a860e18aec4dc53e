#pragma once
// The join's handlers: the window's join list, header and mode handed to the join.

#include <string>

namespace k7 {

struct EditorState;
struct JoinOptions;
class Toolkit;
class WorkProgress;

// "合体するものを選ぶ" and an add by path: ChooseJoinFile and AddJoinFile of join/ over
// state.Joins, parsing into state.Header, the join layout fitted to state.GridWidth.
void ChooseJoinFile(EditorState& state, Toolkit& toolkit);
void AddJoinFile(EditorState& state, Toolkit& toolkit, const std::string& path);

// "合体したものを書き出す": SaveJoinedFile and WriteJoinedFile of join/ over state.Joins, with
// state.Header, state.SineSampleIndex and state.ExtendedMode.
void SaveJoinedFile(EditorState& state, Toolkit& toolkit, WorkProgress* progress = nullptr, bool inputMarkers = false);
// The same in two steps, the dialog on the window's thread and the write on long work's:
// ChooseJoinOutput and WriteChosenJoin of join/.
bool ChooseJoinOutput(const EditorState& state, Toolkit& toolkit);
void WriteChosenJoin(EditorState& state, Toolkit& toolkit, WorkProgress* progress = nullptr, bool inputMarkers = false);
void WriteJoinedFile(EditorState& state, Toolkit& toolkit, const JoinOptions& options,
                     WorkProgress* progress = nullptr);

}  // namespace k7
