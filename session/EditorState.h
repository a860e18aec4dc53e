#pragma once
// The main window's whole working state. Owned by the window, touched by one handler at a
// time on the user-interface thread and never by another thread: long work (a split, a join)
// runs on a copy, and the window takes back what it changed once it has ended.

#include <array>
#include <cstdint>
#include <string>

#include "core/WaveHeader.h"

namespace k7 {

class Toolkit;

inline constexpr int kJoinListCapacity = 1024;

// Columns of the segment table.
inline constexpr int kNumberColumn = 0;  // the row's number from 1
inline constexpr int kFlagColumn = 1;    // "WRITE" or "ignore"
inline constexpr int kStartColumn = 2;   // milliseconds
inline constexpr int kEndColumn = 3;     // milliseconds; the first empty one ends the table
inline constexpr int kTitleColumn = 4;   // names the output file

struct JoinEntry {
  std::string FileName;  // full path as the open dialog returned it
  std::uint32_t SampleRate = 0;
  std::int16_t Channels = 0;
  std::uint64_t DataSize = 0;  // data bytes the file held when it was chosen
};

struct EditorState {
  WaveHeader Header;  // of the wave file parsed last
  std::int32_t MediaLength = 0;    // milliseconds, as the player last reported it
  std::int32_t MediaPosition = 0;  // milliseconds, as the player last reported it
  std::int32_t MarkRow = 0;        // row the next mark goes to, 0 to 99
  bool SourceLoaded = false;
  std::array<JoinEntry, kJoinListCapacity> JoinList;
  std::int32_t JoinCount = 0;        // valid entries of JoinList
  std::int64_t SineSampleIndex = 0;  // frames generated so far in the current join
  bool ExtendedMode = false;
  std::int32_t GridWidth = 0;  // pixels, a multiple of the grid's column count
  bool JoinLayoutDone = false;
  std::int64_t DataStart = 0;  // offset of the first sample byte of the split source
};

// Resets the grid to its start-up content (column 0 numbered from 1, the rest empty), sets
// MarkRow and JoinCount to 0 and disables the join's write (Control::WriteJoined). Column widths stay.
void ClearSegmentTable(EditorState& state, Toolkit& toolkit);

// What long work changes of the copy it runs on: the header it parsed last, the split source's
// data start and the join's sine position.
void TakeLongWorkResults(EditorState& window, const EditorState& work);

// Column 0 of the grid: "1" to RowCount().
void NumberSegmentRows(Toolkit& toolkit);

}  // namespace k7
