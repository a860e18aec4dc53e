#pragma once
// The window's own small handlers: quitting and logging the chosen directory.

namespace k7 {

struct EditorState;
class MediaPlayer;
class Toolkit;

// "終了": stops and closes the player without a notification, then closes the window.
void Quit(EditorState& state, Toolkit& toolkit, MediaPlayer& player);

// Logs the directory the directory list now shows.
void LogOutputDirectory(Toolkit& toolkit);

}  // namespace k7
