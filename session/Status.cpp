#include "session/Status.h"

#include <array>

#include "core/Messages.h"
#include "core/Timing.h"
#include "session/EditorState.h"
#include "core/Toolkit.h"

namespace k7 {
namespace {

// Indexed by the numeric value of PlayerMode, so the order here must follow that enum.
constexpr std::array<const char*, 7> kModeNames = {"Not ready", "Stopped", "Playing", "Recording",
                                                   "Seeking",   "Paused",  "Open"};
// Follows the mode while the play is a silent clock, so that a play without sound says so.

std::string PositionAndLength(std::int32_t positionMs, std::int32_t lengthMs) {
  return SpacedMinutesSeconds(positionMs) + " / " + SpacedMinutesSeconds(lengthMs) + " ; " +
         std::to_string(positionMs) + " / " + std::to_string(lengthMs);
}

std::string ModeName(PlayerMode mode) {
  // A value beyond the table makes at() throw std::out_of_range instead of reading past the array.
  return kModeNames.at(static_cast<std::size_t>(mode));
}

}  // namespace

void UpdateStatus(EditorState& state, Toolkit& toolkit, MediaPlayer& player) {
  player.SetTimeFormatMilliseconds();
  state.MediaLength = player.Length();
  state.MediaPosition = player.Position();
  const std::string text = PositionAndLength(state.MediaPosition, state.MediaLength);
  toolkit.ClearPane(Pane::Status);
  // The mode is read after the clear, as late as possible.
  const std::string mode = ModeName(player.Mode());
  toolkit.AppendLine(Pane::Status, text + " " + mode + (player.PlaysSilently() ? std::string(msg::kNoSoundNotice) : std::string()));
}

void ReportMissingSound(Toolkit& toolkit, const std::string& reason) {
  toolkit.AppendLine(Pane::Log, "no sound server: " + reason + "; playing silently");
}

void RefreshStatus(EditorState& state, Toolkit& toolkit, MediaPlayer& player) {
  if (state.SourceLoaded && player.IsOpen()) UpdateStatus(state, toolkit, player);
}

}  // namespace k7
