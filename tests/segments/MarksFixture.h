#pragma once
// A segment table beside a one-minute source whose marks file the test writes.

#include <gtest/gtest.h>

#include "segments/ToolkitCells.h"
#include "segments/SegmentTable.h"
#include "session/EditorState.h"
#include "segments/MarksFile.h"
#include "session/TableFills.h"
#include "support/FakeToolkit.h"
#include "support/WaveFixture.h"

namespace k7::test {

using Cells = std::vector<std::string>;

inline constexpr std::int32_t kSourceEndMs = 60000;

class MarksFileTest : public testing::Test {
 protected:
  MarksFileTest() {
    state.Header.SampleRate = 44100;
    state.Header.BlockAlign = 4;
    state.Header.DataSize = 44100 * 4 * 60;
    state.Header.DataPresent = state.Header.DataSize;
    toolkit.openFileName = dir.File("take1.wav");
    NumberSegmentRows(toolkit);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir.File(name);
    WriteFile(path, Bytes(bytes.begin(), bytes.end()));
    return path;
  }
  // Loads `bytes` as a file of that name, its format told by its content.
  void Load(const std::string& bytes, const std::string& name = "marks.txt") {
    LoadMarksFile(state, toolkit, table, Write(name, bytes));
  }
  Cells Row(int row) const {
    Cells cells;
    for (int col = 0; col < 5; ++col) cells.push_back(toolkit.CellText(col, row));
    return cells;
  }
  static std::vector<Cells> RowsOf(const Toolkit& grid) {
    std::vector<Cells> rows;
    for (int row = 0; row < grid.RowCount() && !grid.CellText(kEndColumn, row).empty(); ++row) {
      Cells cells;
      for (int col = 0; col < 5; ++col) cells.push_back(grid.CellText(col, row));
      rows.push_back(cells);
    }
    return rows;
  }
  std::vector<Cells> FilledRows() const { return RowsOf(toolkit); }
  std::string BoxText() const { return toolkit.boxes.empty() ? "" : toolkit.boxes.front().text; }

  TempDir dir;
  EditorState state;
  FakeToolkit toolkit;
  ToolkitCells table{toolkit};
};

// A file's text and the rows it loads as; a file's text and the box that refuses it.
struct LoadCase {
  const char* name;
  std::string text;
  std::vector<Cells> rows;
};
struct RefusalCase {
  const char* name;
  std::string text;
  std::string box;
  std::string lastLine = {};  // after the file's name, when the box has one
};

class MarksFileLoads : public MarksFileTest, public testing::WithParamInterface<LoadCase> {};
class MarksFileRefusals : public MarksFileTest, public testing::WithParamInterface<RefusalCase> {};

// Names each case of a table by its `name`.
inline constexpr auto kCaseName = [](const auto& info) { return std::string(info.param.name); };

}  // namespace k7::test
