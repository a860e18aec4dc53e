#pragma once
// The segment table as `marks` prints it for other tools: a label file or a CUE sheet that our
// own readers take back row for row, and that shows no control character on a terminal.

#include <string>
#include <vector>

#include "segments/Marks.h"
#include "segments/MarksFile.h"

namespace k7 {

struct MarksOutput {
  std::string Text;     // when Refusal is empty
  std::string Refusal;  // the box that refuses the whole output, naming the row or the name
  std::vector<std::string> LeftOut;  // what the text leaves out, a line each, naming the row
};

// `rows` as a label file (format Labels) or a CUE sheet naming `soundFileName` (format Cue),
// titles and tags as UTF-8 (one that is not is read as Shift-JIS, else its bytes written "\xNN")
// with their control characters escaped (EscapeControlCharacters); a CUE sheet carries the
// rows' tags (FormatCueSheet). Refused rather than
// written wrong: a label row that starts or ends before the source (a label file holds no
// negative time), a label title holding a tab (a label file's field separator), a sound file name that a FILE line cannot hold, a sheet without rows (its
// reader takes a text without TRACK for no CUE sheet), a label file without a row of sound (its
// reader refuses a file without a label). A label file leaves out a row of length 0, which holds
// no sound and would read back as a cut point, and says so in LeftOut.
MarksOutput FormatMarksOutput(std::vector<MarkRow> rows, MarksFormat format, const std::string& soundFileName);

}  // namespace k7
