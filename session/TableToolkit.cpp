/*
 * Puts cell text and tags into the rows and records what they replaced; cell text also goes on to
 * the wrapped toolkit.
 */
#include "session/TableToolkit.h"

#include <string>

#include "segments/SegmentList.h"
#include "segments/TableHistory.h"

namespace k7 {

std::string TableToolkit::CellText(int col, int row) const { return rows_.Cell(col, row); }

void TableToolkit::SetCellText(int col, int row, std::string_view text) {
  if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) return;
  const bool recording = history_.Recording();
  // Read before SetCell replaces it, and only while a step is open to record it.
  std::string before = recording ? rows_.Cell(col, row) : std::string();
  // Text the rows refuse is neither recorded nor shown.
  if (!rows_.SetCell(col, row, text)) return;
  if (recording) history_.Record(CellChange{col, row, std::move(before), std::string(text)});
  writing_ = true;
  ForwardingToolkit::SetCellText(col, row, text);
  writing_ = false;
}

RowTags TableToolkit::RowTagsOf(int row) const { return rows_.Tags(row); }

void TableToolkit::SetRowTags(int row, const RowTags& tags) {
  if (row < 0 || row >= RowCount()) return;
  RowTags before = rows_.Tags(row);
  // Tags the rows refuse leave no record either.
  if (!rows_.SetTags(row, tags)) return;
  history_.Record(TagsChange{row, std::move(before), tags});
}

}  // namespace k7
