// Planted as a file of analysis/ that uses only what analysis/ may: its own headers and core/.
#include "analysis/PcmLayout.h"
#include "core/Bytes.h"

namespace k7 {

int PlantedAllowedInclude() { return 0; }

}  // namespace k7
