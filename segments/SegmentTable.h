#pragma once
// The grid as the segment table: its columns, its start-up content, rows filled in and a row
// completed as an end mark completes it.

#include <cstdint>
#include <string>
#include <vector>

#include "segments/ListText.h"

namespace k7 {

class TableModel;
class Toolkit;

// Columns of the segment table.
inline constexpr int kNumberColumn = 0;  // the row's number from 1
inline constexpr int kFlagColumn = 1;    // "WRITE" or "ignore"
inline constexpr int kStartColumn = 2;   // milliseconds
inline constexpr int kEndColumn = 3;     // milliseconds; the first empty one ends the table
inline constexpr int kTitleColumn = 4;   // names the output file

// Column 0 of the grid: "1" to RowCount().
void NumberSegmentRows(Toolkit& toolkit);

// Every row back to its start-up content: column 0 numbered from 1, the rest empty, no tags. Column
// widths stay. Whatever else the grid showed (the join list) is the caller's to forget.
void ResetSegmentRows(Toolkit& toolkit);

// `rows` into the table from row 0, all five cells and their tags; rows after them keep what
// they held.
// `markRow` (the row the next mark goes to) follows them, staying in the table.
void FillSegmentRows(std::int32_t& markRow, Toolkit& toolkit, const std::vector<ListRow>& rows);

// How a message names `row` (from 0): "row N" with N as its number cell shows it (a list file
// numbered 7, 8 gives "row 7", "row 8"), escaped (EscapeControlCharacters), or its place from 1
// when that cell is empty.
std::string TableRowName(const Toolkit& toolkit, int row);
// That N alone.
std::string TableRowNumber(const Toolkit& toolkit, int row);
// TableRowName and the row's title, quoted and escaped: `row 7 "intro"`.
std::string TitledRowName(const Toolkit& toolkit, int row);

// Completes a row whose end is written, as an end mark does: a start where none was marked (the
// previous row's end, or "0" on row 0), "WRITE" or "ignore", the row index as title. A start or
// end cell that is not a whole number raises PlatformError after the row is labelled.
void CompleteMarkedRow(TableModel& table, int row);

}  // namespace k7
