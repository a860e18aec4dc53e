#pragma once
// The files to join: each is parsed, logged and appended to the join list, which the grid shows
// in its join layout from the first add on.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace k7 {

struct WaveHeader;
class Toolkit;

inline constexpr int kJoinListCapacity = 1024;

struct JoinEntry {
  std::string FileName;  // full path as the open dialog returned it
  std::uint32_t SampleRate = 0;
  std::int16_t Channels = 0;
  std::uint64_t DataSize = 0;  // data bytes the file held when it was chosen
};

struct JoinList {
  std::array<JoinEntry, kJoinListCapacity> Entries;
  std::int32_t Count = 0;   // valid entries of Entries
  bool LayoutDone = false;  // the grid is in the join layout; emptying the list keeps it there
};

// "合体するものを選ぶ": the open dialog, then AddJoinFile with the chosen path.
void ChooseJoinFile(JoinList& list, WaveHeader& header, std::int32_t gridWidth, Toolkit& toolkit);

// Parses the file into `header` and appends it as entry Count, shown in row Count of the grid;
// the first add switches the grid to the join layout, its column 1 taking what is left of
// `gridWidth` (pixels). A full list (1024 entries), a file that cannot be opened and a refused
// header add nothing.
void AddJoinFile(JoinList& list, WaveHeader& header, std::int32_t gridWidth, Toolkit& toolkit,
                 const std::string& path);

// Appends `entry` as entry Count, shown in row Count of the grid, as AddJoinFile does once it
// has parsed the file. Nothing when the list is full.
void AppendJoinEntry(JoinList& list, std::int32_t gridWidth, Toolkit& toolkit, const JoinEntry& entry);

// The entry of the join list that `outputPath` names, under its own name or any other (a hard
// or symbolic link): the join would replace it while reading it. Nothing when none is.
std::optional<std::string> JoinInputAt(const JoinList& list, const std::string& outputPath);

}  // namespace k7
