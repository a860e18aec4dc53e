/*
 * Bundles a parsed header with the values derived from it, leaving Markers empty for the caller to
 * fill.
 */
#include "session/OpenedSource.h"

#include <utility>

namespace k7 {

OpenedSource OpenedSourceOf(std::string path, const WaveHeader& header, std::int64_t dataStart) {
  // Integer division drops a partial last frame: 1003 bytes at a BlockAlign of 4 give 250 frames.
  const std::int64_t frames =
      header.BlockAlign > 0 ? static_cast<std::int64_t>(header.DataPresent / static_cast<std::uint64_t>(header.BlockAlign))
                            : 0;
  return OpenedSource{std::move(path), header, dataStart, frames, PcmLayoutOf(header), {}};
}

}  // namespace k7
