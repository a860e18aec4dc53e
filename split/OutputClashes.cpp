#include "split/OutputClashes.h"

#include <filesystem>
#include <map>

#include "core/ControlCharacters.h"
#include "core/FileNameCase.h"
#include "core/Numbers.h"
#include "core/OutputTarget.h"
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

// The file a row's output lands in, as the writer finds it: through one's own links, with the
// directory's path made plain, so that a title naming a link to another row's file (or a
// directory reached two ways) names that file, even before an earlier row has made it. A
// target refused for another reason keeps its path.
std::string LandingKey(const std::string& path, bool ignoresCase) {
  const OutputTarget target = ResolveOutputTarget(path);
  const bool followed = target.Refusal == TargetRefusal::None || target.Refusal == TargetRefusal::DanglingLink;
  std::filesystem::path landing(followed ? target.Path : path);
  std::error_code error;
  const std::filesystem::path directory = std::filesystem::weakly_canonical(landing.parent_path(), error);
  if (!error) landing = directory / landing.filename();
  const std::string name = landing.filename().string();
  return (landing.parent_path() / (ignoresCase ? FoldAsciiCase(name) : name)).string();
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
    const auto [first, added] = rowByName.emplace(LandingKey(*path, ignoresCase), row);
    if (!added) {
      return TitledRowName(toolkit, first->second) + " and " + TitledRowName(toolkit, row) +
             " name one file: " + EscapeControlCharacters(*path);
    }
  }
  return std::nullopt;
}

}  // namespace k7
