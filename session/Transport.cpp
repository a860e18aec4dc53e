#include "session/Transport.h"

#include <optional>
#include <string>

#include "session/EditorState.h"
#include "core/MediaPlayer.h"
#include "core/Numbers.h"
#include "session/Status.h"
#include "core/Toolkit.h"
#include "segments/SegmentTable.h"
#include "segments/TableModel.h"

namespace k7 {
namespace {

// Pauses and reads length and position into the state; returns the mode from before.
PlayerMode PauseAndRead(EditorState& state, MediaPlayer& player) {
  const PlayerMode mode = player.Mode();
  player.Pause();
  player.SetTimeFormatMilliseconds();
  state.MediaLength = player.Length();
  state.MediaPosition = player.Position();
  return mode;
}

// Pauses, seeks to the target that `targetOf` makes of the position when it lies within the
// sound, logs the position and plays on if the player was playing.
template <typename TargetOf>
void SeekWith(EditorState& state, Toolkit& toolkit, MediaPlayer& player, TargetOf targetOf) {
  const PlayerMode mode = PauseAndRead(state, player);
  const std::int64_t target = targetOf(std::int64_t{state.MediaPosition});
  if (target < state.MediaLength && target >= 0) player.Seek(static_cast<std::int32_t>(target));
  Log(toolkit, std::to_string(player.Position()));
  if (mode == PlayerMode::Playing) player.Play();
  UpdateStatus(state, toolkit, player);
}

// One player command of a transport button, with the status line answering at once.
template <typename Run>
void RunAndShowStatus(EditorState& state, Toolkit& toolkit, MediaPlayer& player, Run run) {
  if (!state.SourceLoaded) return;
  run();
  UpdateStatus(state, toolkit, player);
}

// Why the player would refuse to play a row from `start` to `end`, or nothing when it plays.
std::optional<std::string> RowRefusal(std::int32_t start, std::int32_t end, std::int32_t length) {
  if (start < 0) return "start " + std::to_string(start) + " is before 0";
  if (start >= end) return "start " + std::to_string(start) + " is not before end " + std::to_string(end);
  if (end > length) return "end " + std::to_string(end) + " is past the length " + std::to_string(length);
  return std::nullopt;
}

}  // namespace

void SeekBy(EditorState& state, Toolkit& toolkit, MediaPlayer& player, std::int32_t stepMs) {
  SeekWith(state, toolkit, player, [stepMs](std::int64_t position) { return position + stepMs; });
}

void SeekTo(EditorState& state, Toolkit& toolkit, MediaPlayer& player, std::int64_t targetMs) {
  SeekWith(state, toolkit, player, [targetMs](std::int64_t) { return targetMs; });
}

void Stop(EditorState& state, Toolkit& toolkit, MediaPlayer& player) {
  RunAndShowStatus(state, toolkit, player, [&player] { player.Stop(); });
}

void Play(EditorState& state, Toolkit& toolkit, MediaPlayer& player) {
  RunAndShowStatus(state, toolkit, player, [&player] { player.Play(); });
}

void Pause(EditorState& state, Toolkit& toolkit, MediaPlayer& player) {
  RunAndShowStatus(state, toolkit, player, [&player] { player.TogglePause(); });
}

void GoToStart(EditorState& state, Toolkit& toolkit, MediaPlayer& player) {
  RunAndShowStatus(state, toolkit, player, [&player] { player.SeekToStart(); });
}

void GoToEnd(EditorState& state, Toolkit& toolkit, MediaPlayer& player) {
  RunAndShowStatus(state, toolkit, player, [&player] { player.SeekToEnd(); });
}

void PlayRowSegment(EditorState& state, Toolkit& toolkit, const TableModel& table, MediaPlayer& player, int x,
                    int y) {
  PlaySegmentRow(state, toolkit, table, player, toolkit.CellAt(x, y).row);
}

void PlaySegmentRow(EditorState& state, Toolkit& toolkit, const TableModel& table, MediaPlayer& player, int row) {
  Log(toolkit, " Row=" + std::to_string(row + 1));
  if (!state.SourceLoaded || row == -1) return;
  if (table.Cell(kStartColumn, row).empty()) return;
  const std::int32_t start = StrToInt(table.Cell(kStartColumn, row));
  const std::int32_t end = StrToInt(table.Cell(kEndColumn, row));
  Log(toolkit, " restart=" + std::to_string(start) + " /end=" + std::to_string(end));
  // A row the player would refuse leaves whatever plays playing.
  player.SetTimeFormatMilliseconds();
  if (const std::optional<std::string> refusal = RowRefusal(start, end, player.Length())) {
    Log(toolkit, " not played: " + *refusal);
    return;
  }
  const PlayerMode mode = PauseAndRead(state, player);
  player.SetStartPos(start);
  player.SetEndPos(end);
  if (mode == PlayerMode::Playing) {
    player.Play();
    return;
  }
  Log(toolkit, "+Direct play");
  player.Play();
  UpdateStatus(state, toolkit, player);
}

void OnPlayFinished(EditorState& state, Toolkit& toolkit, MediaPlayer& player) {
  player.SetNotify(true);
  UpdateStatus(state, toolkit, player);
}

}  // namespace k7
