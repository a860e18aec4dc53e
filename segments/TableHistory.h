#pragma once
// The changes made to the segment table, one step per user action, for undo and redo. A step
// is opened when the action begins and closed when it ends (a drag from press to release, a
// load, a detection, a clear); every cell the action changed in between belongs to it. Changes
// made while no step is open (the numbering at start-up, an open's clear) are not
// steps. A step also holds the length of the join list before and after it, which the grid
// shows on the join side. Not thread-safe: it belongs to the user-interface thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/RowTags.h"

namespace k7 {

struct CellChange {
  int Col = 0;
  int Row = 0;
  std::string Before;
  std::string After;
};

// A row's tags changed beside its cells (a CUE sheet's loaded over it).
struct TagsChange {
  int Row = 0;
  RowTags Before;
  RowTags After;
};

struct TableStep {
  std::string Label;  // what the user did: "mark end", "load marks", ...
  std::vector<CellChange> Changes;  // in the order they were made
  std::vector<TagsChange> TagChanges;  // likewise; apart from the cells, which they never touch
  std::int32_t MarkRowBefore = 0;  // the row the next mark went to, before and after
  std::int32_t MarkRowAfter = 0;
  std::int32_t JoinCountBefore = 0;  // entries of the join list, before and after
  std::int32_t JoinCountAfter = 0;
};

// "mark end, row 3": the label and the rows the step changed, from 1.
std::string StepText(const TableStep& step);

class TableHistory {
 public:
  // Keeps the latest `limit` steps; older ones are forgotten.
  explicit TableHistory(std::size_t limit = kDefaultLimit) : limit_(limit) {}
  static constexpr std::size_t kDefaultLimit = 1000;

  // Opens a step for an action; an action inside another belongs to the outer one.
  void Begin(const std::string& label, std::int32_t markRow, std::int32_t joinCount = 0);
  // A change, kept when a step is open.
  void Record(CellChange change);
  void Record(TagsChange change);
  // Closes the outermost step; one that changed nothing (no cell, no tags, the same mark row and
  // join list length) is dropped, and one that changed something drops the steps undone before it.
  void End(std::int32_t markRow, std::int32_t joinCount = 0);
  bool Recording() const { return depth_ > 0; }

  // The step to take back (its changes undone in reverse order), or nothing.
  std::optional<TableStep> Undo();
  // The step to make again (its changes in order), or nothing.
  std::optional<TableStep> Redo();
  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < steps_.size(); }
  // Forgets every step, the open one included.
  void Clear();

 private:
  std::size_t limit_;
  std::vector<TableStep> steps_;  // the first `done_` are done, the rest undone
  std::size_t done_ = 0;
  TableStep open_;
  int depth_ = 0;
};

}  // namespace k7
