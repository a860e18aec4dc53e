/*
 * Writes the player's current position into the segment table as a start or an end. MarkStart and
 * MarkEnd both read the player into the state first, then write to the row at MarkRow; only
 * MarkEnd completes the row and moves on, so a start can be marked again until then.
 */
#include "segments/Marking.h"

#include "session/EditorState.h"
#include "core/MediaPlayer.h"
#include "core/Numbers.h"
#include "core/Timing.h"
#include "session/Status.h"
#include "core/Toolkit.h"

namespace k7 {
namespace {

// Reads the player into the state and logs the mark.
void ReadPosition(EditorState& state, Toolkit& toolkit, MediaPlayer& player, const char* heading) {
  // Set before the reads, so that length and position arrive in milliseconds, the unit of the
  // table.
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

void CompleteMarkedRow(Toolkit& toolkit, int row) {
  if (toolkit.CellText(kStartColumn, row).empty()) {
    // Back-to-back segments: a row without a start begins where the previous one ended.
    toolkit.SetCellText(kStartColumn, row, row == 0 ? "0" : toolkit.CellText(kEndColumn, row - 1));
  }
  toolkit.SetCellText(kFlagColumn, row, "WRITE");
  toolkit.SetCellText(kTitleColumn, row, std::to_string(row));
  const std::int32_t start = StrToInt(toolkit.CellText(kStartColumn, row));
  const std::int32_t end = StrToInt(toolkit.CellText(kEndColumn, row));
  // An empty segment is ignored as well as a reversed one: start 4000 with end 4000, or with end
  // 3500.
  if (start >= end) toolkit.SetCellText(kFlagColumn, row, "ignore");
}

void MarkStart(EditorState& state, Toolkit& toolkit, MediaPlayer& player) {
  ReadPosition(state, toolkit, player, "+start position");
  toolkit.SetCellText(kStartColumn, state.MarkRow, std::to_string(state.MediaPosition));
  UpdateStatus(state, toolkit, player);
}

void MarkEnd(EditorState& state, Toolkit& toolkit, MediaPlayer& player) {
  ReadPosition(state, toolkit, player, "+end position");
  const int row = state.MarkRow;
  toolkit.SetCellText(kEndColumn, row, std::to_string(state.MediaPosition));
  CompleteMarkedRow(toolkit, row);
  // On the last row MarkRow stays, so a further end mark overwrites that row.
  if (state.MarkRow < toolkit.RowCount() - 1) ++state.MarkRow;
  UpdateStatus(state, toolkit, player);
}

}  // namespace k7
