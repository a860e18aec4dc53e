#pragma once
// The main window's whole working state. Owned by the window, touched by one handler at a
// time on the user-interface thread and never by another thread: long work (a split, a join)
// runs on a copy, and the window takes back what it changed once it has ended.

#include <cstdint>
#include <optional>
#include <string>

#include "core/WaveHeader.h"
#include "join/JoinList.h"
#include "session/OpenedSource.h"

namespace k7 {

class Toolkit;

struct EditorState {
  WaveHeader Header;  // of the wave file parsed last
  std::optional<OpenedSource> Source;  // of the split, set by a successful open only
  std::int32_t MediaLength = 0;    // milliseconds, as the player last reported it
  std::int32_t MediaPosition = 0;  // milliseconds, as the player last reported it
  std::int32_t MarkRow = 0;        // row the next mark goes to, 0 to 99
  bool SourceLoaded = false;
  JoinList Joins;                    // shown in the grid in its join layout
  std::int64_t SineSampleIndex = 0;  // frames generated so far in the current join
  bool ExtendedMode = false;
  std::int32_t GridWidth = 0;  // pixels, a multiple of the grid's column count
  std::int64_t DataStart = 0;  // offset of the first sample byte of the split source
};

// Resets the grid to its start-up content (column 0 numbered from 1, the rest empty), sets
// MarkRow and the join list's count to 0 and disables the join's write (Control::WriteJoined).
// Column widths stay.
void ClearSegmentTable(EditorState& state, Toolkit& toolkit);

// What else a table emptied by a load or a detection takes with it: the join list it showed
// is emptied and its write disabled (Control::WriteJoined), as ClearSegmentTable does.
void ForgetJoinList(EditorState& state, Toolkit& toolkit);

// The split source's path and header: the opened source's once one is open. A handler run
// without the window and before any open (a test, the command line) reads the open dialog's
// file name and the header parsed last, as the source's were before they became a value.
std::string SourcePathOf(const EditorState& state, const Toolkit& toolkit);
const WaveHeader& SourceHeaderOf(const EditorState& state);

// What long work changes of the copy it runs on: the header it parsed last, the split source's
// data start and the join's sine position.
void TakeLongWorkResults(EditorState& window, const EditorState& work);

}  // namespace k7
