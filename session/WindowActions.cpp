#include "session/WindowActions.h"

#include "session/EditorState.h"
#include "core/MediaPlayer.h"
#include "core/Toolkit.h"

namespace k7 {

void Quit(EditorState& state, Toolkit& toolkit, MediaPlayer& player) {
  // A player left without a file (a failed re-open) must not keep the user from quitting.
  if (state.SourceLoaded && player.IsOpen()) {
    player.SetNotify(false);
    player.Stop();
    player.Close();
  }
  toolkit.CloseWindow();
}

void LogOutputDirectory(Toolkit& toolkit) { Log(toolkit, toolkit.ShownDirectory()); }

}  // namespace k7
