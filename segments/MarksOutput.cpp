#include "segments/MarksOutput.h"

#include "core/ControlCharacters.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "segments/Cp932.h"
#include "segments/CueSheet.h"
#include "segments/LabelFile.h"
#include "segments/TextEncoding.h"
#include "segments/TitleCharacters.h"

namespace k7 {
namespace {

// How a refusal names the row at `index`: by its number, else its place from 1.
std::string RowNumber(const std::vector<MarkRow>& rows, std::size_t index) {
  return std::to_string(rows[index].Number != 0 ? rows[index].Number : static_cast<std::int32_t>(index + 1));
}

// A title as the UTF-8 that label files and CUE sheets hold: the table's cells from a list
// file may still be in the list file's Shift-JIS; bytes that are neither are written "\xNN".
std::string Utf8Title(const std::string& title) {
  if (IsWellFormedUtf8(title)) return EscapeControlCharacters(title);
  if (const std::optional<std::string> decoded = Cp932ToUtf8(title)) return EscapeControlCharacters(*decoded);
  return EscapeForTerminal(title);
}

void EscapeTags(RowTags& tags) {
  for (std::string* field : {&tags.Performer, &tags.Date, &tags.Album, &tags.Artist, &tags.AlbumDate}) {
    *field = Utf8Title(*field);
  }
}

}  // namespace

MarksOutput FormatMarksOutput(std::vector<MarkRow> rows, MarksFormat format, const std::string& soundFileName) {
  for (std::size_t i = 0; i < rows.size() && format == MarksFormat::Labels; ++i) {
    // A tab separates a label's fields: other tools would cut the text there.
    if (rows[i].Title.find('\t') != std::string::npos) {
      return {{}, FillPattern(msg::kLabelsTitleHoldsTab, RowNumber(rows, i)), {}};
    }
  }
  for (MarkRow& row : rows) {
    row.Title = Utf8Title(row.Title);
    EscapeTags(row.Tags);
  }
  if (format == MarksFormat::Cue) {
    if (!CanNameInFileLine(soundFileName)) {
      std::string refusal(msg::kCueNameUnfit);
      if (!IsWellFormedUtf8(soundFileName)) refusal.append("\n").append(msg::kCueNameNotUtf8);
      return {{}, refusal, {}};
    }
    // A sheet without TRACK is no CUE sheet to its reader.
    if (rows.empty()) return {{}, std::string(msg::kCueNoRows), {}};
    return {FormatCueSheet(rows, soundFileName), {}, {}};
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].StartMs < 0 || rows[i].EndMs < 0) {
      return {{}, FillPattern(msg::kLabelsRowBeforeSource, RowNumber(rows, i)), {}};
    }
  }
  std::vector<MarkRow> kept;
  std::vector<std::string> leftOut;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].StartMs != rows[i].EndMs) {
      kept.push_back(rows[i]);
    } else {
      leftOut.push_back(FillPattern(msg::kLabelsRowLeftOut, RowNumber(rows, i)));
    }
  }
  // A label file without a label is refused by its reader.
  if (kept.empty()) return {{}, std::string(msg::kLabelsNoRows), std::move(leftOut)};
  return {FormatLabels(kept), {}, std::move(leftOut)};
}

}  // namespace k7
