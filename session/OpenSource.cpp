#include "session/OpenSource.h"

#include <cerrno>
#include <string_view>

#include "session/EditorState.h"
#include "core/FileHandle.h"
#include "core/MediaPlayer.h"
#include "core/Messages.h"
#include "core/SystemReason.h"
#include "core/Toolkit.h"

namespace k7 {
namespace {

// In the order they are switched once a source is open.
constexpr Control kSplitControls[] = {
    Control::MarkStart, Control::MarkEnd,   Control::OpenListFile, Control::Split,  Control::SaveListFile,
    Control::Back60,    Control::Back10,    Control::Back2,        Control::Forward2, Control::Forward10,
    Control::Forward60, Control::Stop,      Control::Play,         Control::Pause,  Control::ToStart,
    Control::ToEnd,
};

}  // namespace

std::optional<OpenedSource> OpenSourceFile(EditorState& state, Toolkit& toolkit, MediaPlayer& player) {
  Log(toolkit, "+File Open");
  // A cancelled dialog changes nothing: the table is cleared only once a file is chosen.
  if (!toolkit.RunOpenDialog()) return std::nullopt;
  ClearSegmentTable(state, toolkit);
  const std::string path = toolkit.OpenDialogFileName();

  std::int64_t dataStart = 0;
  {
    // The source is read again by the player and for its picture: only a regular file reads the
    // same each time, and a FIFO would hold the window until something wrote to it.
    FileHandle file = FileHandle::OpenRegularForReading(path);
    if (!file.valid()) {
      ShowError(toolkit, WithSystemReason(msg::kCannotOpenWave, path, errno), msg::kErrorTitle);
      return std::nullopt;
    }
    if (!ParseWaveHeader(file, state.Header, toolkit)) return std::nullopt;
    dataStart = state.Header.DataOffset;
  }

  player.SetFileName(path);
  player.SetOpenedSource(dataStart, state.Header);
  player.Open();
  player.SetNotify(true);
  state.SourceLoaded = true;

  for (const Control control : kSplitControls) toolkit.SetEnabled(control, true);
  toolkit.SetEnabled(Control::AddJoinFile, false);
  toolkit.SetEnabled(Control::WithoutHeader, true);
  toolkit.SetEnabled(Control::SwapBytes, true);
  return OpenedSource{path, dataStart};
}

}  // namespace k7
