#pragma once
// "分割したいファイルを読み込む": choose the source of a split, log its header, hand it to the
// player and enable the split side of the window.

#include <cstdint>
#include <optional>
#include <string>

namespace k7 {

struct EditorState;
class MediaPlayer;
class Toolkit;

// Where the samples of a newly opened source lie (its header is in the state).
struct OpenedSource {
  std::string Path;
  std::int64_t DataStart = 0;  // byte offset of the first sample
};

// The source, when the chosen file became it; nothing when the dialog was cancelled or the
// file refused (the player then keeps what it had).
std::optional<OpenedSource> OpenSourceFile(EditorState& state, Toolkit& toolkit, MediaPlayer& player);

}  // namespace k7
