#pragma once
// What a split reads and changes of its caller's state, held by a test as the window holds it.

#include <cstdint>

#include "core/WaveHeader.h"
#include "split/SegmentWriter.h"

namespace k7::test {

struct SplitCaller {
  WaveHeader Header;
  std::int64_t DataStart = 0;
  bool ExtendedMode = false;
  SplitState Split() { return {Header, DataStart, ExtendedMode}; }
};

}  // namespace k7::test
