#pragma once
// The source of a split as its last successful open found it. Only a successful open sets it,
// and only the next successful one replaces it: a refused, missing or cancelled open leaves
// every reader (the player, the band, the split, the detection, the marks loaders and their
// CUE ends, the status line) with the source before.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/PcmLayout.h"
#include "core/WaveHeader.h"
#include "core/WaveMetadata.h"

namespace k7 {

struct OpenedSource {
  std::string Path;
  WaveHeader Header;                // as the open parsed it
  std::int64_t DataStart = 0;       // byte offset of the first sample
  std::int64_t Frames = 0;          // whole sample frames of the data present
  std::optional<PcmLayout> Format;  // nothing for samples the analyses cannot read
  std::vector<CuePoint> Markers;    // the source's own cue points and regions
};

// The value for a header parsed from `path` whose samples begin at `dataStart`.
OpenedSource OpenedSourceOf(std::string path, const WaveHeader& header, std::int64_t dataStart);

}  // namespace k7
