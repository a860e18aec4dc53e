#pragma once
// "分割したいファイルを読み込む": choose the source of a split, log its header, hand it to the
// player and enable the split side of the window.

namespace k7 {

struct EditorState;
class MediaPlayer;
class Toolkit;

void OpenSourceFile(EditorState& state, Toolkit& toolkit, MediaPlayer& player);

}  // namespace k7
