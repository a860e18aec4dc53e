#include "join/JoinList.h"

#include <sys/stat.h>

#include <cerrno>

#include "session/EditorState.h"
#include "core/FileHandle.h"
#include "core/Messages.h"
#include "core/SystemReason.h"
#include "core/Toolkit.h"

namespace k7 {
namespace {

// Column widths of the join layout; column 1 takes what is left.
constexpr int kRowNumberWidth = 25;
constexpr int kRateWidth = 45;
constexpr int kChannelsWidth = 10;
constexpr int kSizeWidth = 70;

void SwitchToJoinLayout(EditorState& state, Toolkit& toolkit) {
  state.JoinLayoutDone = true;
  toolkit.SetColWidth(0, kRowNumberWidth);
  toolkit.SetColWidth(2, kRateWidth);
  toolkit.SetColWidth(3, kChannelsWidth);
  toolkit.SetColWidth(4, kSizeWidth);
  // Column 1's width before the switch is subtracted too, which gives the join layout its designed
  // widths.
  toolkit.SetColWidth(1, state.GridWidth - toolkit.ColWidth(0) - toolkit.ColWidth(1) - toolkit.ColWidth(3) -
                             toolkit.ColWidth(4));
  toolkit.SetEnabled(Control::OpenSource, false);
}

}  // namespace

std::optional<std::string> JoinInputAt(const EditorState& state, const std::string& outputPath) {
  struct stat output {};
  if (::stat(outputPath.c_str(), &output) != 0) return std::nullopt;
  for (int i = 0; i < state.JoinCount; ++i) {
    const std::string& input = state.JoinList[static_cast<std::size_t>(i)].FileName;
    struct stat info {};
    if (::stat(input.c_str(), &info) == 0 && info.st_dev == output.st_dev && info.st_ino == output.st_ino) return input;
  }
  return std::nullopt;
}

void ChooseJoinFile(EditorState& state, Toolkit& toolkit) {
  Log(toolkit, "+File Open");
  if (!toolkit.RunOpenDialog()) return;
  AddJoinFile(state, toolkit, toolkit.OpenDialogFileName());
}

void AddJoinFile(EditorState& state, Toolkit& toolkit, const std::string& path) {
  if (state.JoinCount >= kJoinListCapacity) {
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
  if (!ParseWaveHeader(file, state.Header, toolkit)) return;

  const int row = state.JoinCount;
  JoinEntry& entry = state.JoinList[static_cast<std::size_t>(row)];
  entry.FileName = path;
  toolkit.SetCellText(1, row, path);
  entry.SampleRate = state.Header.SampleRate;
  toolkit.SetCellText(2, row, std::to_string(static_cast<std::int32_t>(entry.SampleRate)));
  entry.Channels = state.Header.Channels;
  toolkit.SetCellText(3, row, std::to_string(entry.Channels));
  entry.DataSize = state.Header.DataPresent;
  toolkit.SetCellText(4, row, std::to_string(entry.DataSize));
  if (!state.JoinLayoutDone) SwitchToJoinLayout(state, toolkit);
  // Also after "全クリア", which disabled it, so a refilled list can be written.
  toolkit.SetEnabled(Control::WriteJoined, true);
  ++state.JoinCount;
}

}  // namespace k7
