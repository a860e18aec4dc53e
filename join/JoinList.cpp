#include "join/JoinList.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/FileHandle.h"
#include "core/Messages.h"
#include "core/SystemReason.h"
#include "core/Toolkit.h"
#include "core/WaveHeader.h"

namespace k7 {
namespace {

// Column widths of the join layout; column 1 takes what is left.
constexpr int kRowNumberWidth = 25;
constexpr int kRateWidth = 45;
constexpr int kChannelsWidth = 10;
constexpr int kSizeWidth = 70;

void SwitchToJoinLayout(JoinList& list, std::int32_t gridWidth, Toolkit& toolkit) {
  list.LayoutDone = true;
  toolkit.SetColWidth(0, kRowNumberWidth);
  toolkit.SetColWidth(2, kRateWidth);
  toolkit.SetColWidth(3, kChannelsWidth);
  toolkit.SetColWidth(4, kSizeWidth);
  // Column 1's width before the switch is subtracted too, which gives the join layout its designed
  // widths.
  toolkit.SetColWidth(1, gridWidth - toolkit.ColWidth(0) - toolkit.ColWidth(1) - toolkit.ColWidth(3) -
                             toolkit.ColWidth(4));
  toolkit.SetEnabled(Control::OpenSource, false);
}

}  // namespace

std::optional<std::string> JoinInputAt(const JoinList& list, const std::string& outputPath) {
  struct stat output {};
  if (::stat(outputPath.c_str(), &output) != 0) return std::nullopt;
  for (int i = 0; i < list.Count; ++i) {
    const std::string& input = list.Entries[static_cast<std::size_t>(i)].FileName;
    struct stat info {};
    if (::stat(input.c_str(), &info) == 0 && info.st_dev == output.st_dev && info.st_ino == output.st_ino) return input;
  }
  return std::nullopt;
}

void ChooseJoinFile(JoinList& list, WaveHeader& header, std::int32_t gridWidth, Toolkit& toolkit) {
  Log(toolkit, "+File Open");
  if (!toolkit.RunOpenDialog()) return;
  AddJoinFile(list, header, gridWidth, toolkit, toolkit.OpenDialogFileName());
}

void AddJoinFile(JoinList& list, WaveHeader& header, std::int32_t gridWidth, Toolkit& toolkit,
                 const std::string& path) {
  if (list.Count >= kJoinListCapacity) {
    ShowError(toolkit, msg::kJoinListFull, msg::kErrorTitle);
    return;
  }
  // The write reads the header again: only a regular file reads the same, and a FIFO would
  // hold the window here until something wrote to it.
  FileHandle file = FileHandle::OpenRegularForReading(path);
  if (!file.valid()) {
    ShowError(toolkit, WithSystemReason(msg::kCannotOpenWave, path, errno), msg::kErrorTitle);
    return;
  }
  if (!ParseWaveHeader(file, header, toolkit)) return;
  // The channel count is shown as the field is logged.
  AppendJoinEntry(list, gridWidth, toolkit,
                  {path, header.SampleRate, static_cast<std::int16_t>(header.Channels), header.DataPresent});
}

void AppendJoinEntry(JoinList& list, std::int32_t gridWidth, Toolkit& toolkit, const JoinEntry& added) {
  if (list.Count >= kJoinListCapacity) return;
  const int row = list.Count;
  JoinEntry& entry = list.Entries[static_cast<std::size_t>(row)];
  entry.FileName = added.FileName;
  toolkit.SetCellText(1, row, entry.FileName);
  entry.SampleRate = added.SampleRate;
  toolkit.SetCellText(2, row, std::to_string(static_cast<std::int32_t>(entry.SampleRate)));
  entry.Channels = added.Channels;
  toolkit.SetCellText(3, row, std::to_string(entry.Channels));
  entry.DataSize = added.DataSize;
  toolkit.SetCellText(4, row, std::to_string(entry.DataSize));
  if (!list.LayoutDone) SwitchToJoinLayout(list, gridWidth, toolkit);
  // Also after "全クリア", which disabled it, so a refilled list can be written.
  toolkit.SetEnabled(Control::WriteJoined, true);
  ++list.Count;
}

}  // namespace k7
