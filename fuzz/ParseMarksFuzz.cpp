// libFuzzer target: any bytes as a label file, a CUE sheet and a list file must read without a
// crash, a hang or undefined behaviour; and what a reader takes, once written out again by our
// own writers, must read back as the same rows (the marks output leaves out or refuses only
// what it says it does).
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/ControlCharacters.h"
#include "core/NullToolkit.h"
#include "core/PlainGrid.h"
#include "segments/CueSheet.h"
#include "segments/LabelFile.h"
#include "segments/ListFile.h"
#include "segments/ListText.h"
#include "segments/MarksFile.h"
#include "segments/MarksOutput.h"
#include "segments/MarksText.h"
#include "segments/SegmentTable.h"

namespace {

constexpr int kRows = 100;
constexpr int kCols = 5;
constexpr std::int32_t kSourceEndMs = 600000;

// A table in memory that remembers whether a box was shown.
class GridToolkit : public k7::NullToolkit {
 public:
  void ShowMessage(std::string_view, std::string_view, k7::BoxIcon) override { boxShown = true; }
  std::string CellText(int col, int row) const override { return grid_.Cell(col, row); }
  void SetCellText(int col, int row, std::string_view text) override { grid_.SetCell(col, row, text); }
  int RowCount() const override { return kRows; }
  int ColCount() const override { return kCols; }
  bool boxShown = false;

 private:
  k7::PlainGrid grid_{kRows, kCols, 80};
};

std::vector<k7::MarkRow> ReadBack(std::string_view bytes, k7::MarksFormat format) {
  const k7::DecodedText text = k7::DecodeMarksText(bytes);
  if (text.Error) __builtin_trap();
  const k7::ParsedMarks parsed =
      format == k7::MarksFormat::Cue ? k7::ParseCueSheet(text.Utf8) : k7::ParseLabels(text.Utf8);
  if (parsed.Error) __builtin_trap();
  const k7::ResolvedRows back = k7::ResolveMarks(parsed.Marks, kSourceEndMs, kRows);
  if (back.Error) __builtin_trap();
  return back.Rows;
}

// Labels or a CUE sheet read from the text, written again, read back.
void CheckMarksRoundTrip(const std::string& utf8, k7::MarksFormat format) {
  const k7::ParsedMarks parsed = format == k7::MarksFormat::Cue ? k7::ParseCueSheet(utf8) : k7::ParseLabels(utf8);
  if (parsed.Error) return;
  const k7::ResolvedRows rows = k7::ResolveMarks(parsed.Marks, kSourceEndMs, kRows);
  if (rows.Error) return;
  const k7::MarksOutput output = k7::FormatMarksOutput(rows.Rows, format, "take.wav");
  if (!output.Refusal.empty()) return;
  std::vector<k7::MarkRow> written;
  for (k7::MarkRow row : rows.Rows) {
    // A label file leaves out a row of length 0, which would read back as a cut point.
    if (format == k7::MarksFormat::Labels && row.StartMs == row.EndMs) continue;
    row.Title = k7::EscapeControlCharacters(row.Title);
    for (std::string* tag : {&row.Tags.Performer, &row.Tags.Date, &row.Tags.Album, &row.Tags.Artist, &row.Tags.AlbumDate}) {
      *tag = k7::EscapeControlCharacters(*tag);
    }
    written.push_back(row);
  }
  if (ReadBack(output.Text, format) != written) __builtin_trap();
}

// Where the list files are saved, made once and removed when the run ends (empty by then).
char gScratch[] = "/tmp/k7-marks-fuzz-XXXXXX";

std::string ScratchDirectory() {
  if (::mkdtemp(gScratch) == nullptr) __builtin_trap();
  std::atexit([] { ::rmdir(gScratch); });
  return gScratch;
}

// A list file loaded, saved and loaded again holds the same cells.
void CheckListRoundTrip(std::string_view bytes) {
  static const std::string directory = ScratchDirectory();
  const std::string path = directory + "/list.txt";
  GridToolkit first;
  k7::NumberSegmentRows(first);
  std::int32_t markRow = 0;
  k7::FillListRows(markRow, first, k7::ParseListFile(bytes, kRows));
  if (first.boxShown || first.CellText(k7::kEndColumn, 0).empty()) return;
  k7::SaveListFile(first, path);
  if (first.boxShown) return;  // a cell that Shift-JIS cannot store
  GridToolkit second;
  k7::NumberSegmentRows(second);
  markRow = 0;
  k7::LoadListFile(markRow, second, path);
  ::unlink(path.c_str());
  if (second.boxShown) __builtin_trap();
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      if (first.CellText(col, row) != second.CellText(col, row)) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)k7::DetectMarksFormat(bytes);
  const k7::DecodedText text = k7::DecodeMarksText(bytes);
  if (!text.Error) {
    CheckMarksRoundTrip(text.Utf8, k7::MarksFormat::Labels);
    CheckMarksRoundTrip(text.Utf8, k7::MarksFormat::Cue);
  }
  CheckListRoundTrip(bytes);
  return 0;
}
