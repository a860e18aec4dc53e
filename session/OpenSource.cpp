#include "session/OpenSource.h"

#include <string>
#include <string_view>

#include "session/EditorState.h"
#include "core/MediaPlayer.h"
#include "core/PlatformError.h"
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

// Gives the player back the source it held before a file it refused, where it was and as it
// was playing; a source that has gone meanwhile leaves the player closed.
void ReopenPrevious(const OpenedSource& previous, PlayerMode mode, std::int32_t positionMs, MediaPlayer& player) {
  try {
    player.SetFileName(previous.Path);
    player.SetOpenedSource(previous.DataStart, previous.Header);
    player.Open();
    if (positionMs > 0) player.Seek(positionMs);
    player.SetNotify(true);
    if (mode == PlayerMode::Playing) player.Play();
  } catch (const PlatformError&) {
    // The refusal of the chosen file is the error the user is told of.
  }
}

// Opens `path` in the player, whose samples the header read found at `dataStart`; a refusal
// leaves it with the previous source and is raised.
void HandToPlayer(const std::string& path, const SourceHeaderRead& read, const std::optional<OpenedSource>& previous,
                  MediaPlayer& player) {
  const bool holding = previous.has_value() && player.IsOpen();
  const PlayerMode mode = holding ? player.Mode() : PlayerMode::NotReady;
  if (holding) player.SetTimeFormatMilliseconds();
  const std::int32_t positionMs = holding ? player.Position() : 0;
  try {
    player.SetFileName(path);
    player.SetOpenedSource(read.DataStart, read.Header);
    player.Open();
  } catch (const PlatformError&) {
    if (holding) ReopenPrevious(*previous, mode, positionMs, player);
    throw;
  }
  player.SetNotify(true);
}

}  // namespace

std::optional<OpenedSource> OpenSourceFile(EditorState& state, Toolkit& toolkit, MediaPlayer& player,
                                           const HeaderReader& read) {
  Log(toolkit, "+File Open");
  // A cancelled dialog changes nothing.
  if (!toolkit.RunOpenDialog()) return std::nullopt;
  const std::string path = toolkit.OpenDialogFileName();

  // Parsed into a copy: a refused file leaves the header of the source before.
  const std::optional<SourceHeaderRead> header = read(path, state.Header);
  if (!header) return std::nullopt;
  ShowHeaderRead(*header, toolkit);
  if (!header->Parsed) return std::nullopt;

  HandToPlayer(path, *header, state.Source, player);
  // The table and the join list belong to the source before: they go once this one is open.
  ClearSegmentTable(state, toolkit);
  state.Header = header->Header;
  state.Source = OpenedSourceOf(path, header->Header, header->DataStart);
  state.Source->Markers = header->Markers;
  state.SourceLoaded = true;

  for (const Control control : kSplitControls) toolkit.SetEnabled(control, true);
  toolkit.SetEnabled(Control::AddJoinFile, false);
  toolkit.SetEnabled(Control::WithoutHeader, true);
  toolkit.SetEnabled(Control::SwapBytes, true);
  return state.Source;
}

}  // namespace k7
