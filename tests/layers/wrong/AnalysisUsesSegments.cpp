// Planted as a file of analysis/ that includes a header of segments/, a layer analysis/ may not use.
#include "analysis/PcmLayout.h"
#include "segments/SegmentTable.h"

namespace k7 {

int PlantedWrongInclude() { return 0; }

}  // namespace k7
