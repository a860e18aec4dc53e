#pragma once
// The segment table saved as a text file beside the source (<source>.txt), one line
// "number flag start end title" per row, in Shift-JIS (CP932) with CR LF line ends.

#include <string>

namespace k7 {

struct EditorState;
class Toolkit;

// The list file of the source the open dialog holds: its path with ".txt" appended.
std::string ListFilePath(const Toolkit& toolkit);

// Saves rows from the first up to the first without an end. A number, start or end cell that
// is not a whole number raises PlatformError after the rows before it are saved. A flag or title
// that Shift-JIS cannot store refuses the save with a box; the file is then left as it was.
void SaveListFile(Toolkit& toolkit, const std::string& path);

// Loads lines into rows 0, 1, ... until the end of the file, the first line that does not read
// as the five fields, or a full table; later rows keep what they held. MarkRow becomes the
// number of rows loaded, at most the last row.
void LoadListFile(EditorState& state, Toolkit& toolkit, const std::string& path);

// "Save_List_File" and "Open_List_File": the list file of the source.
void Button7Click(Toolkit& toolkit);
void Button5Click(EditorState& state, Toolkit& toolkit);

}  // namespace k7
