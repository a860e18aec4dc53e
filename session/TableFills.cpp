#include "session/TableFills.h"

#include "segments/ProposedRows.h"
#include "session/EditorState.h"

namespace k7 {
namespace {

void ForgetJoinListIf(bool tableEmptied, EditorState& state, Toolkit& toolkit) {
  if (tableEmptied) ForgetJoinList(state, toolkit);
}

}  // namespace

void LoadMarksFile(EditorState& state, Toolkit& toolkit, const std::string& path) {
  ForgetJoinListIf(LoadMarksFile(state.MarkRow, state.Header, toolkit, path), state, toolkit);
}

void LoadMarksFile(EditorState& state, Toolkit& toolkit, const std::string& path, MarksFormat format) {
  ForgetJoinListIf(LoadMarksFile(state.MarkRow, state.Header, toolkit, path, format), state, toolkit);
}

void LoadRegularMarksFile(EditorState& state, Toolkit& toolkit, const std::string& path) {
  ForgetJoinListIf(LoadRegularMarksFile(state.MarkRow, state.Header, toolkit, path), state, toolkit);
}

void OpenMarksFile(EditorState& state, Toolkit& toolkit) {
  ForgetJoinListIf(OpenMarksFile(state.MarkRow, state.Header, toolkit), state, toolkit);
}

void LoadMarkerRows(EditorState& state, Toolkit& toolkit, const std::string& sourcePath,
                    const std::vector<CuePoint>& markers) {
  ForgetJoinListIf(LoadMarkerRows(state.MarkRow, state.Header, toolkit, sourcePath, markers), state, toolkit);
}

int FillProposedRows(EditorState& state, Toolkit& toolkit, const SilenceParameters& parameters,
                     const SilenceReport& report, std::uint32_t sampleRate) {
  const std::optional<int> filled = FillProposedRows(state.MarkRow, toolkit, parameters, report, sampleRate);
  ForgetJoinListIf(filled.has_value(), state, toolkit);
  return filled.value_or(0);
}

}  // namespace k7
