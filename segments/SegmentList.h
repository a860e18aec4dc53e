#pragma once
// The segment table's rows as the user entered them: the one authority for the rows, which the
// grid only shows. Every change to the table goes through it; its cells are the texts as entered
// (a start cell may read "$1F"), read as numbers where they are used, by the rules of the cells.
// The list holds as many rows as were written to; the grid's 100 rows are the grid's own.
// Not thread-safe: it belongs to the user-interface thread; long work gets a copy.

#include <string>
#include <string_view>
#include <vector>

#include "core/RowTags.h"

namespace k7 {

// What later work keeps of a row beside its cells (tags, markers).
struct RowExtras {
  RowTags Tags;
  bool operator==(const RowExtras&) const = default;
};

struct SegmentRow {
  std::string Number;  // the row's number from 1, as shown
  std::string Flag;    // "WRITE" or "ignore", or what was typed
  std::string Start;   // milliseconds as entered
  std::string End;     // milliseconds as entered; the first empty one ends the table
  std::string Title;   // names the output file
  RowExtras Extras;
  bool operator==(const SegmentRow&) const = default;
};

class SegmentList {
 public:
  // The cell of column `col` (the grid's columns, kNumberColumn to kTitleColumn) of `row`; ""
  // for a row or column the list does not hold.
  const std::string& Cell(int col, int row) const;
  // True when the cell now holds `text` and held something else before. Negative indices and
  // columns past the title are refused (false).
  bool SetCell(int col, int row, std::string_view text);
  // The row's tags; none for a row the list does not hold. Setting them is true when they
  // changed; a negative index is refused (false). A cell written keeps them.
  const RowTags& Tags(int row) const;
  bool SetTags(int row, const RowTags& tags);

  const std::vector<SegmentRow>& rows() const { return rows_; }
  // True when some row holds anything besides its number.
  bool HoldsRows() const;
  // Equal when every cell reads the same, however many empty rows either holds.
  bool operator==(const SegmentList& other) const;

 private:
  std::vector<SegmentRow> rows_;
};

}  // namespace k7
