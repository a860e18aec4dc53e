#include <gtest/gtest.h>

#include <filesystem>

#include "core/EditorState.h"
#include "core/PlatformError.h"
#include "split/SegmentWriter.h"
#include "split/SplitRun.h"
#include "support/FakeToolkit.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using test::Box;
using test::Bytes;
using Lines = std::vector<std::string>;

// A canonical one-second source, an output directory, and a table filled by toolkit.SetRow().
class SplitRunTest : public testing::Test {
 protected:
  SplitRunTest() {
    std::filesystem::create_directory(dir.path() / "out");
    test::WaveSpec recipe;
    recipe.data = test::CountingData(176400);
    test::WriteFile(dir.File("source.wav"), test::BuildWave(recipe));
    toolkit.openFileName = dir.File("source.wav");
    toolkit.shownDirectory = dir.File("out");
    for (int row = 0; row < 100; ++row) toolkit.SetCellText(0, row, std::to_string(row + 1));
  }
  std::vector<std::string> Outputs() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "out")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const Box& box : toolkit.boxes) texts.push_back(box.text);
    return texts;
  }

  test::TempDir dir;
  EditorState state;
  test::FakeToolkit toolkit;
};

TEST_F(SplitRunTest, WritesEveryWriteRowNamedByItsTitle) {
  toolkit.SetRow(0, "WRITE", "0", "100", "0");
  toolkit.SetRow(1, "WRITE", "100", "200", "1");
  toolkit.SetRow(2, "WRITE", "200", "300", "2");
  RunSplit(state, toolkit, {});
  EXPECT_EQ(Outputs(), (std::vector<std::string>{"0.wav", "1.wav", "2.wav"}));
  EXPECT_EQ(toolkit.log[0], "+File Open");
  EXPECT_EQ(toolkit.log[14], "data start point = 44");
  EXPECT_EQ(toolkit.log[15], dir.File("out") + "/0.wav");
  EXPECT_EQ(toolkit.log.size(), 15u + 3 * 5);
  EXPECT_EQ(toolkit.status, (Lines{"+Now Writing...", "2"}));
  EXPECT_TRUE(toolkit.visible.at("Button6"));
  EXPECT_EQ(state.DataStart, 44);
  EXPECT_EQ(test::ReadFile(dir.File("out/1.wav")).size(), 44u + 17640u);
}

TEST_F(SplitRunTest, IgnoredRowsArePassedOverAndAnEmptyEndEndsTheWalk) {
  toolkit.SetRow(0, "WRITE", "0", "100", "a");
  toolkit.SetRow(1, "ignore", "100", "200", "b");
  toolkit.SetRow(2, "write", "200", "300", "c");  // only the exact word counts
  toolkit.SetRow(3, "WRITE", "300", "400", "d");
  toolkit.SetRow(4, "WRITE", "400", "", "e");
  toolkit.SetRow(5, "WRITE", "500", "600", "f");
  RunSplit(state, toolkit, {});
  EXPECT_EQ(Outputs(), (std::vector<std::string>{"a.wav", "d.wav"}));
  EXPECT_TRUE(toolkit.boxes.empty());
}

TEST_F(SplitRunTest, EmptyTableOnlyParses) {
  RunSplit(state, toolkit, {});
  EXPECT_EQ(toolkit.log.size(), 15u);
  EXPECT_TRUE(toolkit.status.empty());
  EXPECT_TRUE(Outputs().empty());
}

TEST_F(SplitRunTest, ExistingFileIsRefusedOutsideTheExtendedMode) {
  test::WriteFile(dir.File("out/a.wav"), Bytes(100000, 0xEE));
  toolkit.SetRow(0, "WRITE", "0", "100", "a");
  toolkit.SetRow(1, "WRITE", "100", "200", "b");
  RunSplit(state, toolkit, {});
  EXPECT_EQ(Boxes(), Lines{"既にファイルが存在します。削除するか、ファイル名を変更してください。"});
  EXPECT_EQ(toolkit.boxes[0].title, "エラー");
  EXPECT_EQ(test::ReadFile(dir.File("out/a.wav")), Bytes(100000, 0xEE));
  EXPECT_EQ(Outputs(), (std::vector<std::string>{"a.wav", "b.wav"}));
}

TEST_F(SplitRunTest, ExtendedModeReplacesAnExistingFileWhole) {
  state.ExtendedMode = true;
  test::WriteFile(dir.File("out/a.wav"), Bytes(100000, 0xEE));
  toolkit.SetRow(0, "WRITE", "0", "100", "a");
  RunSplit(state, toolkit, {});
  EXPECT_TRUE(toolkit.boxes.empty());
  EXPECT_EQ(test::ReadFile(dir.File("out/a.wav")).size(), 44u + 17640u);
}

TEST_F(SplitRunTest, TitlesThatCannotNameAFileThereAreRefusedRowByRow) {
  std::filesystem::create_directory(dir.path() / "out" / "sub");
  toolkit.SetRow(0, "WRITE", "0", "100", "sub/x");
  toolkit.SetRow(1, "WRITE", "0", "100", "../escape");
  toolkit.SetRow(2, "WRITE", "0", "100", "");
  toolkit.SetRow(3, "WRITE", "0", "100", ".");
  toolkit.SetRow(4, "WRITE", "0", "100", "..");
  toolkit.SetRow(5, "WRITE", "0", "100", "fine　title");
  RunSplit(state, toolkit, {});
  EXPECT_EQ(Boxes(), Lines(5, "出力ファイルがオープンできません。"));
  EXPECT_EQ(Outputs(), (std::vector<std::string>{"fine　title.wav", "sub"}));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "out" / "sub"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape.wav"));
}

TEST_F(SplitRunTest, ANumberCellThatIsNotANumberEndsTheRunAfterTheRowsBefore) {
  toolkit.SetRow(0, "WRITE", "0", "100", "a");
  toolkit.SetRow(1, "WRITE", "abc", "200", "b");
  toolkit.SetRow(2, "WRITE", "200", "300", "c");
  try {
    RunSplit(state, toolkit, {});
    FAIL() << "no error";
  } catch (const PlatformError& error) {
    EXPECT_EQ(std::string(error.what()), "'abc' は整数ではありません");
  }
  EXPECT_EQ(Outputs(), std::vector<std::string>{"a.wav"});
  EXPECT_TRUE(toolkit.visible.at("Button6"));
}

TEST_F(SplitRunTest, RefusedSourceWritesNothing) {
  test::WaveSpec recipe;
  recipe.fmtSize = 40;
  test::WriteFile(dir.File("source.wav"), test::BuildWave(recipe));
  toolkit.SetRow(0, "WRITE", "0", "100", "a");
  RunSplit(state, toolkit, {});
  EXPECT_EQ(Boxes(), Lines{"WaveFormAtex is bad"});
  EXPECT_EQ(toolkit.log.size(), 7u);
  EXPECT_TRUE(Outputs().empty());
  EXPECT_TRUE(toolkit.visible.at("Button6"));
}

TEST_F(SplitRunTest, MissingSourceShowsTheOutputOpenBox) {
  toolkit.openFileName = dir.File("gone.wav");
  toolkit.SetRow(0, "WRITE", "0", "100", "a");
  RunSplit(state, toolkit, {});
  EXPECT_EQ(toolkit.boxes, (std::vector<Box>{{"出力ファイルをオープンできません。", "エラー", BoxIcon::None}}));
  EXPECT_EQ(toolkit.log, Lines{"+File Open"});
  EXPECT_TRUE(toolkit.visible.at("Button6"));
}

struct DataStartCase {
  std::uint32_t fmtSize;
  bool fact;
  std::int64_t dataStart;
};

class SplitRunDataStart : public SplitRunTest, public testing::WithParamInterface<DataStartCase> {};

TEST_P(SplitRunDataStart, IsWhereTheSamplesBegin) {
  test::WaveSpec recipe;
  recipe.fmtSize = GetParam().fmtSize;
  if (GetParam().fact) recipe.chunksBeforeData = {{"fact", {0, 0, 0, 0}}};
  recipe.data = test::CountingData(17640);
  test::WriteFile(dir.File("source.wav"), test::BuildWave(recipe));
  toolkit.SetRow(0, "WRITE", "0", "100", "a");
  RunSplit(state, toolkit, {.RawData = true});
  EXPECT_EQ(state.DataStart, GetParam().dataStart);
  EXPECT_EQ(test::ReadFile(dir.File("out/a.wav")), test::CountingData(17640));
}

INSTANTIATE_TEST_SUITE_P(SplitRun, SplitRunDataStart,
                         testing::Values(DataStartCase{16, false, 44}, DataStartCase{18, false, 46},
                                         DataStartCase{18, true, 58}));

}  // namespace
}  // namespace k7
