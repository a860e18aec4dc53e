#pragma once
// The status line: position, length and player mode, refreshed every second while a source is
// open and after every transport step, mark and notification.

#include <cstdint>
#include <string>

#include "core/MediaPlayer.h"

namespace k7 {

struct EditorState;
class Toolkit;

// "M : S / M : S ; P / L Mode" from a position and a length in milliseconds.
std::string StatusLine(std::int32_t positionMs, std::int32_t lengthMs, PlayerMode mode);

// Reads length, position and mode from the player into the state and rewrites the status pane.
void UpdateStatus(EditorState& state, Toolkit& toolkit, MediaPlayer& player);

// The timer's tick: refreshes while a source is loaded and the player holds it open, so a
// player left without a file never raises an error box every second.
void RefreshStatus(EditorState& state, Toolkit& toolkit, MediaPlayer& player);

}  // namespace k7
