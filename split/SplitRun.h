#pragma once
// "分割して書き出す": opens the source again, parses it, and writes every "WRITE" row of the
// segment table as <title>.wav in the directory shown by the directory list.

#include <optional>
#include <string>

#include "split/SegmentWriter.h"

namespace k7 {

class Toolkit;
class WorkProgress;

// The file a row's title names in `directory`, or nothing when the title cannot name a file
// there (empty, ".", "..", or holding a path separator or a control character).
std::optional<std::string> SegmentPath(const std::string& directory, const std::string& title);

// Parses the source into state's Header and DataStart, then writes its rows. Reads the source
// path, the table and the output directory through `toolkit`. A cell that is not a whole number
// ends the run with PlatformError after the rows before it are written.
// `progress` hears of every byte; a stop it asks for ends the run at the file in hand, which is
// dropped, and logs where. A row passed over names itself and why (a box, or a log line for a
// range the writer cannot cut); a failed write ends the run there and logs it. True when every
// "WRITE" row the walk reached was written. Each output keeps the source's metadata inside it,
// named and tagged as `outputs` says.
bool RunSplit(SplitState state, Toolkit& toolkit, const SplitOptions& options, WorkProgress* progress = nullptr,
              const SplitOutputs& outputs = {});

}  // namespace k7
