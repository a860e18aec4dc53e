#pragma once
// The status line: position, length and player mode, refreshed every second while a source is
// open and after every transport step, mark and notification.

#include <string>

#include "core/MediaPlayer.h"

namespace k7 {

struct EditorState;
class Toolkit;

// Reads length, position and mode from the player into the state and rewrites the status pane
// with "M : S / M : S ; P / L Mode" (position and length in minutes and seconds, then in ms),
// followed by " 無音再生 (no sound output)" while the play reaches no sound output.
void UpdateStatus(EditorState& state, Toolkit& toolkit, MediaPlayer& player);

// The player found no sound server for its play, or lost it mid-play: logs why as
// "no sound server: REASON; playing silently" (the player says so once, not at every play).
void ReportMissingSound(Toolkit& toolkit, const std::string& reason);

// The timer's tick: refreshes while a source is loaded and the player holds it open, so a
// player left without a file never raises an error box every second.
void RefreshStatus(EditorState& state, Toolkit& toolkit, MediaPlayer& player);

}  // namespace k7
