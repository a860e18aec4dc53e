#pragma once
// The playback transport: play, pause, stop, to the start or end, steps of ±2, ±10 and ±60
// seconds, a click beside a row that plays its segment, and the player's notification.

#include <cstdint>

namespace k7 {

struct EditorState;
class MediaPlayer;
class TableModel;
class Toolkit;

// Moves the position by `stepMs` when the result stays within [0, length); logs the position;
// a player that was playing plays on from there.
void SeekBy(EditorState& state, Toolkit& toolkit, MediaPlayer& player, std::int32_t stepMs);
// The same with an absolute target (a click on the waveform).
void SeekTo(EditorState& state, Toolkit& toolkit, MediaPlayer& player, std::int64_t targetMs);

// The single-command buttons: each does its command while a source is loaded and refreshes
// the status line at once.
void Stop(EditorState& state, Toolkit& toolkit, MediaPlayer& player);  // "STOP停止"
void Play(EditorState& state, Toolkit& toolkit, MediaPlayer& player);  // "PLAY再生"
void Pause(EditorState& state, Toolkit& toolkit, MediaPlayer& player);  // "PAUSE一時停止"
void GoToStart(EditorState& state, Toolkit& toolkit, MediaPlayer& player);  // "先頭へ": stops at the start
void GoToEnd(EditorState& state, Toolkit& toolkit, MediaPlayer& player);  // "最後へ": stops at the end

// Plays the segment of the row under (x, y) of the grid, from its start to its end cell in `table`. A row
// the player would refuse (start not before end, outside the sound) is logged with the reason
// and leaves the player as it was.
void PlayRowSegment(EditorState& state, Toolkit& toolkit, const TableModel& table, MediaPlayer& player, int x, int y);
// The same for a row given by its index (-1 for none).
void PlaySegmentRow(EditorState& state, Toolkit& toolkit, const TableModel& table, MediaPlayer& player, int row);

// The player's completion notification: asks for the next one and refreshes the status line.
void OnPlayFinished(EditorState& state, Toolkit& toolkit, MediaPlayer& player);

}  // namespace k7
