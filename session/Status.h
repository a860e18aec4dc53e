#pragma once
// The status line: position, length and player mode, refreshed every second while a source is
// open and after every transport step, mark and notification.

#include "core/MediaPlayer.h"

namespace k7 {

struct EditorState;
class Toolkit;

// Reads length, position and mode from the player into the state and rewrites the status pane
// with "M : S / M : S ; P / L Mode" (position and length in minutes and seconds, then in ms).
void UpdateStatus(EditorState& state, Toolkit& toolkit, MediaPlayer& player);

// The timer's tick: refreshes while a source is loaded and the player holds it open, so a
// player left without a file never raises an error box every second.
void RefreshStatus(EditorState& state, Toolkit& toolkit, MediaPlayer& player);

}  // namespace k7
