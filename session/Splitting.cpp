/*
 * Passes the editor state's header, data start and mode on to the split; the shorter overload goes
 * through the longer one with empty outputs.
 */
#include "session/Splitting.h"

#include "session/EditorState.h"
#include "split/SegmentWriter.h"
#include "split/SplitRun.h"

namespace k7 {

bool RunSplit(EditorState& state, Toolkit& toolkit, const SplitOptions& options, WorkProgress* progress) {
  return RunSplit(state, toolkit, options, progress, {});
}

bool RunSplit(EditorState& state, Toolkit& toolkit, const SplitOptions& options, WorkProgress* progress,
              const SplitOutputs& outputs) {
  // The SplitState as first argument selects the split's own RunSplit, not this overload again.
  return RunSplit(SplitState{state.Header, state.DataStart, state.ExtendedMode}, toolkit, options, progress, outputs);
}

}  // namespace k7
