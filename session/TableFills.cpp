/*
 * Fills the segment table from marks files, the source's markers or silence proposals. Each
 * handler wraps the toolkit and the table in a TableToolkit, hands that and MarkRow to the
 * function of the same name in segments/, and learns from the result whether the table was
 * emptied. Only then is the join list forgotten, so a load that left the table alone leaves the
 * list too.
 */
#include "session/TableFills.h"

#include "segments/ProposedRows.h"
#include "session/EditorState.h"
#include "session/TableToolkit.h"

namespace k7 {
namespace {

// The loader has finished by the time this runs, since its result is the first argument.
void ForgetJoinListIf(bool tableEmptied, EditorState& state, Toolkit& toolkit) {
  if (tableEmptied) ForgetJoinList(state, toolkit);
}

}  // namespace

// The loaders of segments/ fill a toolkit's cells: they are given the table's.
void LoadMarksFile(EditorState& state, Toolkit& toolkit, TableModel& table, const std::string& path) {
  TableToolkit cells{toolkit, table};
  ForgetJoinListIf(LoadMarksFile(state.MarkRow, SourceHeaderOf(state), cells, path), state, toolkit);
}

void LoadMarksFile(EditorState& state, Toolkit& toolkit, TableModel& table, const std::string& path,
                   MarksFormat format) {
  TableToolkit cells{toolkit, table};
  ForgetJoinListIf(LoadMarksFile(state.MarkRow, SourceHeaderOf(state), cells, path, format), state, toolkit);
}

void LoadRegularMarksFile(EditorState& state, Toolkit& toolkit, TableModel& table, const std::string& path) {
  TableToolkit cells{toolkit, table};
  ForgetJoinListIf(LoadRegularMarksFile(state.MarkRow, SourceHeaderOf(state), cells, path), state, toolkit);
}

void OpenMarksFile(EditorState& state, Toolkit& toolkit, TableModel& table) {
  TableToolkit cells{toolkit, table};
  ForgetJoinListIf(OpenMarksFile(state.MarkRow, SourceHeaderOf(state), cells, SourcePathOf(state, toolkit)), state,
                   toolkit);
}

void LoadMarkerRows(EditorState& state, Toolkit& toolkit, TableModel& table, const std::string& sourcePath,
                    const std::vector<CuePoint>& markers) {
  TableToolkit cells{toolkit, table};
  // Takes the header parsed last, not SourceHeaderOf; right after a successful open the two hold
  // the same values.
  ForgetJoinListIf(LoadMarkerRows(state.MarkRow, state.Header, cells, sourcePath, markers), state, toolkit);
}

int FillProposedRows(EditorState& state, Toolkit& toolkit, TableModel& table, const SilenceParameters& parameters,
                     const SilenceReport& report, std::uint32_t sampleRate, WithoutCut withoutCut) {
  TableToolkit cells{toolkit, table};
  // Nothing means the proposals were refused. The presence of a value, not the count in it,
  // decides about the join list, so a fill of 0 rows still forgets it.
  const std::optional<int> filled = FillProposedRows(state.MarkRow, cells, parameters, report, sampleRate, withoutCut);
  ForgetJoinListIf(filled.has_value(), state, toolkit);
  return filled.value_or(0);
}

}  // namespace k7
