#pragma once
// The README's pictures of the window, each drawn in a window of its own: a source with a few
// marked rows, the rows "無音で区切る" found in a source with pauses, and a long split with its
// progress bar and cancel button.

#include <QString>

namespace k7::bench {

// Saves window.png, silence.png and split.png into `directory`; false when one cannot be saved.
bool SaveWindowPictures(const QString& directory);

}  // namespace k7::bench
