/*
 * Keeps the rows in a vector that grows only when something new is written past its end. Reads
 * beyond it give shared empty values, which the setters compare against too, so writing nothing to
 * an absent row changes nothing.
 */
#include "segments/SegmentList.h"

#include <algorithm>

#include "segments/SegmentTable.h"

namespace k7 {
namespace {

// Cell and Tags return references, so a miss needs an object that outlives the call.
const std::string kEmpty;
const RowTags kNoTags;

// The cell of a row, const or not.
template <typename Row>
auto CellOf(Row& row, int col) -> decltype(&row.Number) {
  switch (col) {
    case kNumberColumn: return &row.Number;
    case kFlagColumn: return &row.Flag;
    case kStartColumn: return &row.Start;
    case kEndColumn: return &row.End;
    case kTitleColumn: return &row.Title;
    // Cell turns this null into the empty text; SetCell rules such columns out before it
    // dereferences.
    default: return nullptr;
  }
}

bool IsEmpty(const SegmentRow& row) { return row == SegmentRow{}; }

}  // namespace

const std::string& SegmentList::Cell(int col, int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return kEmpty;
  const std::string* cell = CellOf(rows_[static_cast<std::size_t>(row)], col);
  return cell != nullptr ? *cell : kEmpty;
}

bool SegmentList::SetCell(int col, int row, std::string_view text) {
  if (row < 0 || col < kNumberColumn || col > kTitleColumn) return false;
  if (Cell(col, row) == text) return false;
  // Writing to row 5 of a list of 2 rows makes it 6 long, with rows 2 to 4 empty. Growing can move
  // the rows, which ends references Cell gave out earlier.
  if (static_cast<std::size_t>(row) >= rows_.size()) rows_.resize(static_cast<std::size_t>(row) + 1);
  *CellOf(rows_[static_cast<std::size_t>(row)], col) = std::string(text);
  return true;
}

const RowTags& SegmentList::Tags(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return kNoTags;
  return rows_[static_cast<std::size_t>(row)].Extras.Tags;
}

bool SegmentList::SetTags(int row, const RowTags& tags) {
  if (row < 0 || Tags(row) == tags) return false;
  if (static_cast<std::size_t>(row) >= rows_.size()) rows_.resize(static_cast<std::size_t>(row) + 1);
  rows_[static_cast<std::size_t>(row)].Extras.Tags = tags;
  return true;
}

bool SegmentList::HoldsRows() const {
  return std::any_of(rows_.begin(), rows_.end(), [](const SegmentRow& row) {
    return !row.Flag.empty() || !row.Start.empty() || !row.End.empty() || !row.Title.empty() || !(row.Extras == RowExtras{});
  });
}

bool SegmentList::operator==(const SegmentList& other) const {
  // Rows past the shorter list must be wholly empty in the longer: 2 rows equal 5 whose last 3 are
  // empty, but not if one of those has a number.
  const std::size_t common = std::min(rows_.size(), other.rows_.size());
  const auto emptyFrom = [common](const std::vector<SegmentRow>& rows) {
    return std::all_of(rows.begin() + static_cast<std::ptrdiff_t>(common), rows.end(), IsEmpty);
  };
  return std::equal(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(common), other.rows_.begin()) &&
         emptyFrom(rows_) && emptyFrom(other.rows_);
}

}  // namespace k7
