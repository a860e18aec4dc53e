#pragma once
// Reading the header of a file chosen as the source, apart from the window: what it read and
// the log lines and boxes it would have shown, kept in order to be shown on the window's thread
// afterwards. Safe to run on any thread: it touches nothing but its arguments.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Toolkit.h"
#include "core/WaveHeader.h"
#include "core/WaveMetadata.h"

namespace k7 {

struct SourceHeaderRead {
  // One log line, or one box when `Box` is set.
  struct Shown {
    bool Box = false;
    std::string Text;
    std::string Title;
    BoxIcon Icon = BoxIcon::None;
  };
  bool Parsed = false;  // the header was read and accepted
  WaveHeader Header;
  std::int64_t DataStart = 0;  // byte offset of the first sample, when parsed
  std::vector<CuePoint> Markers;  // the source's own cue points and regions, when parsed
  std::vector<Shown> Calls;
};

// Opens `path` (a regular file only) and parses its header over `start`, as the open does, and
// reads the source's markers, counted in a line after the header's ("+markers 3: 1 region, 2
// points") when it has any.
SourceHeaderRead ReadSourceHeader(const std::string& path, WaveHeader start);

// Shows the lines and boxes of a read through `toolkit`, in the order the read made them.
void ShowHeaderRead(const SourceHeaderRead& read, Toolkit& toolkit);

// Where an open reads a header: at once (tests, the command line), or on a worker while the
// window goes on (nothing when the read was dropped: another open, the window closing).
using HeaderReader = std::function<std::optional<SourceHeaderRead>(const std::string& path, const WaveHeader& start)>;
std::optional<SourceHeaderRead> ReadHeaderAtOnce(const std::string& path, const WaveHeader& start);

}  // namespace k7
