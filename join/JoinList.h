#pragma once
// Choosing the files to join: each is parsed, logged and appended to the join list, which the
// grid shows in its join layout from the first add on.

#include <optional>
#include <string>

namespace k7 {

struct EditorState;
class Toolkit;

// "合体するものを選ぶ": the open dialog, then AddJoinFile with the chosen path.
void ChooseJoinFile(EditorState& state, Toolkit& toolkit);

// Parses the file and appends it as entry JoinCount. A full list (1024 entries), a file that
// cannot be opened and a refused header add nothing.
void AddJoinFile(EditorState& state, Toolkit& toolkit, const std::string& path);

// The entry of the join list that `outputPath` names, under its own name or any other (a hard
// or symbolic link): the join would replace it while reading it. Nothing when none is.
std::optional<std::string> JoinInputAt(const EditorState& state, const std::string& outputPath);

}  // namespace k7
