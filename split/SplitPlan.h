#pragma once
// What a split will write, known before it starts, so that its progress can show a whole.

#include <cstdint>

namespace k7 {

struct WaveHeader;
class Toolkit;

// The sample bytes of the "WRITE" rows the walk reaches, each as the segment writer will cut
// it from a source with `header`. The count ends at a cell that is not a whole number, where
// the run itself will end.
std::int64_t PlannedSplitBytes(const Toolkit& toolkit, const WaveHeader& header);

}  // namespace k7
