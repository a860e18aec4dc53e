#pragma once
// What start-up decides once the controls exist: the extended mode (and the disclaimer when it
// is off), the numbering of the segment table and the initial editor state.

namespace k7 {

struct EditorState;
class Toolkit;

// How the extended mode is decided: by the files in the working directory, or on because the
// command line asked for it (a menu entry starts in the home directory or in "/").
enum class ModeRequest { ByWorkingDirectory, Extended };

// The extended mode is on when it is requested, or when a file (not a directory) named
// "Kolbrane7.exe" or "Kolbrane7_sin_kakikae.exe" is in the working directory.
bool DecideExtendedMode(const Toolkit& toolkit, ModeRequest request = ModeRequest::ByWorkingDirectory);

// Steps after the controls are created: shows or hides the extended controls, shows the
// disclaimer box in the normal mode, numbers column 0 and sets the initial state.
void InitialiseMainWindow(EditorState& state, Toolkit& toolkit,
                          ModeRequest request = ModeRequest::ByWorkingDirectory);

}  // namespace k7
