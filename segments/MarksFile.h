#pragma once
// Loading the segment table from any of the three marks files: our list file, a label file or
// a CUE sheet, told apart by their content (a ".txt" may be either of the first two).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/WaveMetadata.h"
#include "segments/Marks.h"

namespace k7 {

struct WaveHeader;
class Toolkit;

enum class MarksFormat { List, Labels, Cue };

// By the first line that is not blank: a tab makes it a label file; a first word that a CUE
// sheet begins lines with (FILE, TRACK, REM, TITLE, ...) a CUE sheet; five blank-separated
// fields with whole numbers first, third and fourth our list file; anything else is read as
// labels, which then names the line it cannot read. A file without such a line is a list.
MarksFormat DetectMarksFormat(std::string_view bytes);

// The length of the sound `header` describes in milliseconds, rounded up so that a row ending
// there takes every frame.
std::int32_t SourceEndMs(const WaveHeader& header);

// Our list file loads as LoadListFile says. A label file or CUE sheet is read whole
// first: when it is refused (a line it cannot read, more rows than the table takes, neither
// UTF-8 nor Shift-JIS) a box names the line and the table stays as it was. Otherwise its rows
// fill the table from row 0 (number, "WRITE" or "ignore" as a marked end gives them, start,
// end, and the title, or the row's index from 0 when it has none), later rows are emptied and
// `markRow` follows as after a list load. Cut points and the last track end where `header`'s
// sound ends. Logs the path as a list load does. True when the table was emptied before it was
// filled, which takes the join list the grid showed with it (the caller forgets it).
[[nodiscard]] bool LoadMarksFile(std::int32_t& markRow, const WaveHeader& header, Toolkit& toolkit,
                                 const std::string& path);
[[nodiscard]] bool LoadMarksFile(std::int32_t& markRow, const WaveHeader& header, Toolkit& toolkit,
                                 const std::string& path, MarksFormat format);

// LoadMarksFile of a file the window was handed rather than asked for (a drop, the source's
// list file), which must be a regular file: a FIFO or a device there is refused at once with
// "Cannot Open list file" rather than waited on. True as for LoadMarksFile.
[[nodiscard]] bool LoadRegularMarksFile(std::int32_t& markRow, const WaveHeader& header, Toolkit& toolkit,
                                        const std::string& path);

// The table filled with `marks` as a label file's fill it (a refusal names the mark's Line and
// `path`; one of more rows than toolkit.RowLimit() ends with a line that counts them and points
// at the command line's split, given them by `splitOption`: "--cue FILE"); true as for
// LoadMarksFile.
[[nodiscard]] bool FillMarks(std::int32_t& markRow, const WaveHeader& header, Toolkit& toolkit, const std::string& path,
                             std::vector<Mark> marks, std::string_view splitOption);

// The table filled with a source's own cue points and regions (MarksOfMarkers), after a line
// that counts them; a source without any is refused with a box naming it. True as for
// LoadMarksFile.
[[nodiscard]] bool LoadMarkerRows(std::int32_t& markRow, const WaveHeader& header, Toolkit& toolkit,
                                  const std::string& sourcePath, const std::vector<CuePoint>& markers);

// "Open_List_File" in the extended mode: LoadRegularMarksFile of the source's list file path.
[[nodiscard]] bool OpenMarksFile(std::int32_t& markRow, const WaveHeader& header, Toolkit& toolkit);
// The same for the source at `sourcePath`.
[[nodiscard]] bool OpenMarksFile(std::int32_t& markRow, const WaveHeader& header, Toolkit& toolkit,
                                 const std::string& sourcePath);

// The table's rows up to the first without an end, as a split walks them, with their tags. A
// start or end cell that is not a whole number raises PlatformError.
std::vector<MarkRow> SegmentTableRows(const Toolkit& toolkit);

}  // namespace k7
