#pragma once
// What a window's handlers work on, without the window: its state, a fake toolkit as the grid,
// the segment list with its history as the table model shown on it, and a fake player.

#include "segments/SegmentList.h"
#include "segments/TableHistory.h"
#include "session/EditorState.h"
#include "session/TableToolkit.h"
#include "session/ToolkitGrid.h"
#include "session/WindowTable.h"
#include "support/FakePlayer.h"
#include "support/FakeToolkit.h"

namespace k7::test {

struct WindowHandlers {
  EditorState state;
  FakeToolkit toolkit;
  SegmentList rows;
  TableHistory history;
  ToolkitGrid grid{toolkit};
  WindowTable model{rows, history, grid};
  TableToolkit table{toolkit, model};
  FakePlayer player;
};

}  // namespace k7::test
