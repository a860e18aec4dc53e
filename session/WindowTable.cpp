/*
 * Writes go to the list first, and one it turns down reaches neither the history nor the grid.
 * Reads come from the list alone.
 */
#include "session/WindowTable.h"

#include <string>
#include <utility>

#include "segments/SegmentList.h"
#include "segments/TableHistory.h"

namespace k7 {

std::string WindowTable::Cell(int col, int row) const { return rows_.Cell(col, row); }

void WindowTable::SetCell(int col, int row, std::string_view text) {
  if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) return;
  const bool recording = history_.Recording();
  // The old text has to be read before the list overwrites it, and is copied only for an open
  // step.
  std::string before = recording ? rows_.Cell(col, row) : std::string();
  if (!rows_.SetCell(col, row, text)) return;
  if (recording) history_.Record(CellChange{col, row, std::move(before), std::string(text)});
  // Lets showing() tell what the grid reports during ShowCell from typing.
  showing_ = true;
  grid_.ShowCell(col, row, text);
  showing_ = false;
}

RowTags WindowTable::Tags(int row) const { return rows_.Tags(row); }

void WindowTable::SetTags(int row, const RowTags& tags) {
  if (row < 0 || row >= RowCount()) return;
  RowTags before = rows_.Tags(row);
  if (!rows_.SetTags(row, tags)) return;
  history_.Record(TagsChange{row, std::move(before), tags});
}

}  // namespace k7
