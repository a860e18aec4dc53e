#include "split/OutputClashes.h"

#include <map>

#include "core/ControlCharacters.h"
#include "core/FileNameCase.h"
#include "core/Numbers.h"
#include "core/PlatformError.h"
#include "core/Toolkit.h"
#include "segments/SegmentTable.h"
#include "split/SegmentWriter.h"
#include "split/SplitRun.h"

namespace k7 {
namespace {

std::optional<SegmentRange> RowRange(const Toolkit& toolkit, int row) {
  try {
    return SegmentRange{StrToInt(toolkit.CellText(kStartColumn, row)), StrToInt(toolkit.CellText(kEndColumn, row))};
  } catch (const PlatformError&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> SameOutputRows(const Toolkit& toolkit, const WaveHeader& header, bool ignoresCase,
                                          const std::function<std::string(int row)>& outputName) {
  std::map<std::string, int> rowByName;
  for (int row = 0; row < toolkit.RowCount() && !toolkit.CellText(kEndColumn, row).empty(); ++row) {
    if (toolkit.CellText(kFlagColumn, row) != "WRITE") continue;
    const std::optional<SegmentRange> range = RowRange(toolkit, row);
    if (!range) break;
    const std::optional<std::string> path = SegmentPath(toolkit.ShownDirectory(), outputName(row));
    if (!path || RangeRefusal(*range, header)) continue;
    const auto [first, added] = rowByName.emplace(ignoresCase ? FoldAsciiCase(*path) : *path, row);
    if (!added) {
      return TitledRowName(toolkit, first->second) + " and " + TitledRowName(toolkit, row) +
             " name one file: " + EscapeControlCharacters(*path);
    }
  }
  return std::nullopt;
}

}  // namespace k7
