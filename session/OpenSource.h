#pragma once
// "分割したいファイルを読み込む": choose the source of a split, log its header, hand it to the
// player and enable the split side of the window.

#include <optional>

#include "session/OpenedSource.h"
#include "session/SourceHeaderRead.h"

namespace k7 {

struct EditorState;
class MediaPlayer;
class Toolkit;

// The source, when the chosen file became it: state.Source and state.Header are then its own,
// and the table is cleared for it. Nothing when the dialog was cancelled or the file refused:
// the table, the state and the player keep what they had. A file the player refuses raises the
// player's PlatformError once the player holds the previous source again, at its position and
// playing when it played. The header is read by `read`; a read it drops changes nothing.
std::optional<OpenedSource> OpenSourceFile(EditorState& state, Toolkit& toolkit, MediaPlayer& player,
                                           const HeaderReader& read = ReadHeaderAtOnce);

}  // namespace k7
