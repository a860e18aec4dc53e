#include "session/OpenSource.h"

#include <string_view>

#include "session/EditorState.h"
#include "core/FileHandle.h"
#include "core/MediaPlayer.h"
#include "core/Messages.h"
#include "core/Toolkit.h"

namespace k7 {
namespace {

// In the order they are switched once a source is open.
constexpr std::string_view kSplitControls[] = {
    "Button3",  "Button4",  "Button5",  "Button6",  "Button7",  "Button8",
    "Button9",  "Button10", "Button11", "Button12", "Button13", "Button14",
    "Button18", "Button19", "Button20", "Button21",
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
      ShowError(toolkit, msg::kCannotOpenWave, msg::kErrorTitle);
      return std::nullopt;
    }
    if (!ParseWaveHeader(file, state.Header, toolkit)) return std::nullopt;
    dataStart = file.Tell();
  }

  player.SetFileName(path);
  player.Open();
  player.SetNotify(true);
  state.SourceLoaded = true;

  for (std::string_view control : kSplitControls) toolkit.SetEnabled(control, true);
  toolkit.SetEnabled("Button15", false);
  toolkit.SetEnabled("CheckBox3", true);
  toolkit.SetEnabled("CheckBox4", true);
  return OpenedSource{path, dataStart};
}

}  // namespace k7
