#pragma once
// A wave file named on the window's command line (a file manager's "open with") is opened as the
// source once the window is up, exactly as "分割したいファイルを読み込む" opens the file a user
// chooses: its open dialog is answered with that file instead of being shown.

#include <QString>

namespace k7 {

class MainWindow;

// Opens `path` in `form` through the button's own handler.
void OpenFromCommandLine(MainWindow& form, const QString& path);

}  // namespace k7
