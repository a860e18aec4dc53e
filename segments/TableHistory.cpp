/*
 * Groups table changes into steps for undo and redo. Begin and End bracket a step, Record adds to
 * the open one, and done_ splits the list: steps before it can be undone, those from it on redone.
 * Undo and Redo only move done_ and hand out a copy of the step; applying it is left to the
 * caller.
 */
#include "segments/TableHistory.h"

#include <algorithm>
#include <utility>

namespace k7 {

std::string StepText(const TableStep& step) {
  if (step.Changes.empty()) return step.Label;
  const auto [low, high] = std::minmax_element(step.Changes.begin(), step.Changes.end(),
                                               [](const CellChange& a, const CellChange& b) { return a.Row < b.Row; });
  const int first = low->Row + 1;
  const int last = high->Row + 1;
  if (first == last) return step.Label + ", row " + std::to_string(first);
  return step.Label + ", rows " + std::to_string(first) + "-" + std::to_string(last);
}

void TableHistory::Begin(const std::string& label, std::int32_t markRow, std::int32_t joinCount) {
  // Nested calls join the outermost step and their labels are dropped; the step closes when depth_
  // is back at 0.
  if (depth_++ > 0) return;
  open_ = TableStep{label, {}, {}, markRow, markRow, joinCount, joinCount};
}

void TableHistory::Record(CellChange change) {
  if (depth_ > 0) open_.Changes.push_back(std::move(change));
}

void TableHistory::Record(TagsChange change) {
  if (depth_ > 0) open_.TagChanges.push_back(std::move(change));
}

void TableHistory::End(std::int32_t markRow, std::int32_t joinCount) {
  if (depth_ == 0 || --depth_ > 0) return;
  open_.MarkRowAfter = markRow;
  open_.JoinCountAfter = joinCount;
  // A step that changed nothing ends before the resize below, so it does not cost the user the
  // steps that could still be redone.
  if (open_.Changes.empty() && open_.TagChanges.empty() && open_.MarkRowBefore == open_.MarkRowAfter &&
      open_.JoinCountBefore == open_.JoinCountAfter) {
    return;
  }
  // Drops the undone steps: with 5 steps and 2 undone, done_ is 3, so the last 2 go and the new
  // one becomes the fourth.
  steps_.resize(done_);
  steps_.push_back(std::move(open_));
  if (steps_.size() > limit_) steps_.erase(steps_.begin());
  done_ = steps_.size();
}

std::optional<TableStep> TableHistory::Undo() {
  if (!CanUndo()) return std::nullopt;
  return steps_[--done_];
}

std::optional<TableStep> TableHistory::Redo() {
  if (!CanRedo()) return std::nullopt;
  return steps_[done_++];
}

void TableHistory::Clear() {
  steps_.clear();
  done_ = 0;
  // A step open now (a drag in hand) holds changes to rows that are gone: it ends with nothing.
  open_ = {};
  depth_ = 0;
}

}  // namespace k7
