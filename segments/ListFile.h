#pragma once
// The segment table saved as a text file beside the source (<source>.txt), one line
// "number flag start end title" per row, written in Shift-JIS (CP932) with CR LF line ends.

#include <cstdint>
#include <string>

namespace k7 {

class FileHandle;
struct ParsedList;
class Toolkit;

// The list file of the source the open dialog holds: its path with ".txt" appended.
std::string ListFilePath(const Toolkit& toolkit);
// The list file of the source at `sourcePath`.
std::string ListFilePathOf(const std::string& sourcePath);

// The rows a list file holds, as many as the window's table.
inline constexpr int kListFileRows = 100;

// True, after a box that counts them, when `rows` are more than a list file holds.
bool RefusedPastListFile(Toolkit& toolkit, int rows);

// Saves rows from the first up to the first without an end. A number, start or end cell that
// is not a whole number raises PlatformError after the rows before it are saved. A flag or title
// that Shift-JIS cannot store, or that holds a blank (a load would split it), refuses the save
// with a box naming the row; the file is then left as it was. A `source` given is never
// replaced: a path that names it is refused as one that cannot be opened. A table of more rows
// than a list file's 100 (the command line's may hold any number) is refused with a box that
// counts them, and nothing is written.
void SaveListFile(Toolkit& toolkit, const std::string& path, const FileHandle* source = nullptr);

// Loads lines into rows 0, 1, ... until the end of the file or a full table; later rows keep
// what they held. The file is read as UTF-8 or Shift-JIS as DetectTextEncoding tells; a line of
// the other encoding is refused. Lines end at LF, CR LF or a lone CR. A line that does not hold
// exactly the five fields, or is longer than 64 KiB, refuses the load with a box naming it: no
// row changes, nor `markRow`. A directory
// is a file that cannot be opened. A read that fails (an I/O error) loads nothing and shows a
// box naming the file and the system's reason. Lines holding text after a full table leave the
// table loaded and show a box naming how many were not loaded. `markRow` (the row the next mark goes
// to) becomes the number of rows loaded, at most the last row.
void LoadListFile(std::int32_t& markRow, Toolkit& toolkit, const std::string& path);

// A list's rows from row 0, or only a box naming the line that did not read; a box counts the
// lines that a full table left. `markRow` follows as for LoadListFile.
void FillListRows(std::int32_t& markRow, Toolkit& toolkit, const ParsedList& list);

// "Save_List_File" and "Open_List_File": the list file of the source.
void SaveSourceListFile(Toolkit& toolkit);
void SaveSourceListFile(Toolkit& toolkit, const std::string& sourcePath);
void OpenSourceListFile(std::int32_t& markRow, Toolkit& toolkit);

}  // namespace k7
