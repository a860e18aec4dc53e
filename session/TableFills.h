#pragma once
// The handlers that fill the segment table from a marks file or a silence detection: the
// window's mark row and header handed to segments/, and the join list forgotten when the
// table was emptied for the new rows, as ClearSegmentTable forgets it. The rows go into `table`;
// the toolkit shows the log, the boxes and the dialogs.

#include <cstdint>
#include <string>
#include <vector>

#include "segments/MarksFile.h"
#include "segments/ProposedRows.h"

namespace k7 {

struct EditorState;
struct SilenceParameters;
struct SilenceReport;
class TableModel;
class Toolkit;

// LoadMarksFile, LoadRegularMarksFile and OpenMarksFile of segments/ with state.MarkRow and the
// opened source's header (its ends for a CUE sheet) and path (its list file).
void LoadMarksFile(EditorState& state, Toolkit& toolkit, TableModel& table, const std::string& path);
void LoadMarksFile(EditorState& state, Toolkit& toolkit, TableModel& table, const std::string& path,
                   MarksFormat format);
void LoadRegularMarksFile(EditorState& state, Toolkit& toolkit, TableModel& table, const std::string& path);
void OpenMarksFile(EditorState& state, Toolkit& toolkit, TableModel& table);
// LoadMarkerRows of segments/: the rows of the source's own markers.
void LoadMarkerRows(EditorState& state, Toolkit& toolkit, TableModel& table, const std::string& sourcePath,
                    const std::vector<CuePoint>& markers);

// FillProposedRows of segments/ with state.MarkRow; the number of rows filled, 0 when the
// proposals were refused.
int FillProposedRows(EditorState& state, Toolkit& toolkit, TableModel& table, const SilenceParameters& parameters,
                     const SilenceReport& report, std::uint32_t sampleRate,
                     WithoutCut withoutCut = WithoutCut::KeepRows);

}  // namespace k7
