/*
 * Turns the player's current position into the start or end cell of the row at MarkRow. Both marks
 * read the player into the state first, log that reading, write the cell from it and refresh the
 * status line last; only an end mark completes the row and moves on.
 */
#include "session/Marking.h"

#include "core/MediaPlayer.h"
#include "core/Numbers.h"
#include "core/Timing.h"
#include "core/Toolkit.h"
#include "segments/SegmentTable.h"
#include "segments/TableModel.h"
#include "session/EditorState.h"
#include "session/Status.h"

namespace k7 {
namespace {

// Reads the player into the state and logs the mark.
void ReadPosition(EditorState& state, Toolkit& toolkit, MediaPlayer& player, const char* heading) {
  // Set before the two reads, whose results are stored and logged as milliseconds.
  player.SetTimeFormatMilliseconds();
  state.MediaLength = player.Length();
  state.MediaPosition = player.Position();
  Log(toolkit, heading);
  Log(toolkit, PositionLine(state.MediaPosition, state.MediaLength));
}

}  // namespace

std::string PositionLine(std::int32_t positionMs, std::int32_t lengthMs) {
  return "Position  " + SpacedMinutesSeconds(positionMs) + " . " + std::to_string(ClockPartsOf(positionMs).Millis) +
         "  ([msec] " + std::to_string(positionMs) + " /TTL " + std::to_string(lengthMs) + ")";
}

void MarkStart(EditorState& state, Toolkit& toolkit, TableModel& table, MediaPlayer& player) {
  ReadPosition(state, toolkit, player, "+start position");
  table.SetCell(kStartColumn, state.MarkRow, std::to_string(state.MediaPosition));
  UpdateStatus(state, toolkit, player);
}

void MarkEnd(EditorState& state, Toolkit& toolkit, TableModel& table, MediaPlayer& player) {
  ReadPosition(state, toolkit, player, "+end position");
  const int row = state.MarkRow;
  table.SetCell(kEndColumn, row, std::to_string(state.MediaPosition));
  // An error raised here leaves MarkRow on this row, so the end can be marked again.
  CompleteMarkedRow(table, row);
  // Stops at the last row: with 100 rows MarkRow stays at 99, and further marks overwrite that
  // row.
  if (state.MarkRow < table.RowCount() - 1) ++state.MarkRow;
  UpdateStatus(state, toolkit, player);
}

}  // namespace k7
