#pragma once
// The main window's controls, named by what they do. The control table (ui/ControlTable)
// gives each its object name, place, size and caption; code names a control only through
// this type, so a control that does not exist does not compile.

#include <cstdint>

namespace k7 {

enum class Control : std::uint8_t {
  PlayBar,                // the bar left of the table: a click plays that row's segment
  FrequencyUnit,          // "Hz"
  LevelUnit,              // "dB"
  PhaseDifferenceUnit,    // "度" after the phase difference
  RewriteHint,            // what the rewrite options apply to
  RewriteHeadings,        // headings over the four rewrite fields
  StartPhaseUnit,         // "度" after the start phase
  LevelHint,              // how the level is written
  FileNameHeading,        // over the table's title column
  StartEndHeading,        // over the table's start and end columns
  WriteHeading,           // over the table's write-flag column
  JoinHeading,            // over the rows of files to join
  OutputDirectoryHeading, // over the output directory
  PlayHeading,            // over the play bar
  Instructions,           // the line at the top of the window
  Quit,
  OpenSource,
  Log,
  MarkStart,
  MarkEnd,
  SegmentTable,
  OpenListFile,
  Split,
  SaveListFile,
  Back60,
  Back10,
  Back2,
  Forward2,
  Forward10,
  Forward60,
  Drives,
  OutputDirectory,
  Status,
  Stop,
  AddJoinFile,
  WriteJoined,
  SineWave,               // check box: the joined file's samples become a sine wave
  Frequency,              // edit, Hz
  Level,                  // edit, dB
  PhaseDifference,        // edit, degrees the second channel's phase lies from the first's
  AllZero,                // check box: the joined file's samples become silence
  StartPhase,             // edit, degrees at the first frame
  ClearTable,
  Play,
  Pause,
  ToStart,
  ToEnd,
  WithoutHeader,          // check box: segments written as raw data, no wave header
  SwapBytes,              // check box: 16-bit samples written with their bytes swapped
  Channel1Zero,
  Channel2Zero,
  AbsoluteValue,
  SquareValue,
};

}  // namespace k7
