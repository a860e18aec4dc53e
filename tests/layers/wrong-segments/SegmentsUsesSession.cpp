// Planted as a file of segments/ that includes a header of session/, the layer above it: the
// table's functions take the mark row and header they need, never the window's state.
#include "segments/SegmentTable.h"
#include "session/EditorState.h"

namespace k7 {

int PlantedUpwardInclude() { return 0; }

}  // namespace k7
