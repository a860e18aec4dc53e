#pragma once
// The split's handler: the window's header, data start and mode handed to the split.

namespace k7 {

struct EditorState;
struct SplitOptions;
struct SplitOutputs;
class Toolkit;
class WorkProgress;

// "分割して書き出す": RunSplit of split/, parsing the source into state.Header and
// state.DataStart, replacing existing outputs in state.ExtendedMode; `outputs` names and tags the outputs
// (none without it).
bool RunSplit(EditorState& state, Toolkit& toolkit, const SplitOptions& options, WorkProgress* progress = nullptr);
bool RunSplit(EditorState& state, Toolkit& toolkit, const SplitOptions& options, WorkProgress* progress,
              const SplitOutputs& outputs);

}  // namespace k7
