#pragma once
// Marking start and end points of segments into the table from the playback position: the
// table is the model, the toolkit shows the log and the status line.

#include <cstdint>
#include <string>

namespace k7 {

struct EditorState;
class MediaPlayer;
class TableModel;
class Toolkit;

// "Position  M : S . mmm  ([msec] P /TTL L)" for a position and a length in milliseconds.
std::string PositionLine(std::int32_t positionMs, std::int32_t lengthMs);

// "開始点をマークする": the position becomes the start of row MarkRow.
void MarkStart(EditorState& state, Toolkit& toolkit, TableModel& table, MediaPlayer& player);

// "終了点をマークする": the position becomes the end of row MarkRow, which is completed (a start
// where none was marked, "WRITE" or "ignore", the row index as title), and MarkRow moves on.
// A start or end cell that is not a whole number raises PlatformError after the row is labelled.
void MarkEnd(EditorState& state, Toolkit& toolkit, TableModel& table, MediaPlayer& player);

}  // namespace k7
