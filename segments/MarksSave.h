#pragma once
// The segment table saved as any of the three marks files, with the bytes `kolbrane7-cli marks`
// prints: our list file (SaveListFile), or a label file or a CUE sheet (FormatMarksOutput) whose
// FILE line names the source the open dialog holds.

#include <string>

#include "segments/MarksFile.h"

namespace k7 {

class Toolkit;

// Logs the path, then writes the rows from the first up to the first without an end to `path`
// through a temporary file beside it, renamed onto it (a file there is replaced). A table the
// format cannot hold is refused with the box that names the row, and the file is left as it
// was; a row a label file leaves out is named in the log. A start or end cell that is not a
// whole number raises PlatformError before anything is written. A path that names the source
// (by its name or another link) is refused with a box saying so.
void SaveMarksFile(Toolkit& toolkit, const std::string& path, MarksFormat format);

}  // namespace k7
