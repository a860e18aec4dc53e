#pragma once
// Filling a row of the segment table through any toolkit, as typing into its cells would.

#include <string_view>

#include "segments/SegmentTable.h"
#include "core/Toolkit.h"

namespace k7::test {

inline void SetSegmentRow(Toolkit& toolkit, int row, std::string_view flag, std::string_view start,
                          std::string_view end, std::string_view title) {
  toolkit.SetCellText(kFlagColumn, row, flag);
  toolkit.SetCellText(kStartColumn, row, start);
  toolkit.SetCellText(kEndColumn, row, end);
  toolkit.SetCellText(kTitleColumn, row, title);
}

}  // namespace k7::test
