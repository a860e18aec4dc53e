/*
 * Puts the editor state and the controls into their starting condition, deciding the extended mode
 * first because visibility and the disclaimer depend on it.
 */
#include "session/StartUp.h"

#include "session/EditorState.h"
#include "segments/SegmentTable.h"
#include "core/Messages.h"
#include "core/Toolkit.h"

namespace k7 {

bool DecideExtendedMode(const Toolkit& toolkit, ModeRequest request) {
  return request == ModeRequest::Extended || toolkit.FileExists("Kolbrane7.exe") ||
         toolkit.FileExists("Kolbrane7_sin_kakikae.exe");
}

void InitialiseMainWindow(EditorState& state, Toolkit& toolkit, ModeRequest request) {
  // Replaces the whole state, so it must come before any field is set.
  state = EditorState{};
  state.ExtendedMode = DecideExtendedMode(toolkit, request);
  if (state.ExtendedMode) {
    toolkit.SetVisible(Control::OpenListFile, true);
    toolkit.SetVisible(Control::SaveListFile, true);
  } else {
    for (const Control checkBox :
         {Control::WithoutHeader, Control::SwapBytes, Control::AbsoluteValue, Control::SquareValue}) {
      toolkit.SetVisible(checkBox, false);
    }
    toolkit.ShowMessage(msg::kDisclaimer, msg::kDisclaimerTitle, BoxIcon::None);
  }
  NumberSegmentRows(toolkit);
  // Rounds down to a multiple of the column count, which must not be zero: 503 pixels over 5
  // columns give 100 * 5 = 500.
  state.GridWidth = toolkit.GridWidth() / toolkit.ColCount() * toolkit.ColCount();
}

}  // namespace k7
