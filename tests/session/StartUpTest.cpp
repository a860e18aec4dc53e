/*
 * Tests how the window starts and ends, and the guard around its handlers. InitialiseMainWindow
 * runs in a fresh working directory, where a file of a certain name switches on the extended mode
 * unless a ModeRequest already asks for it; the boxes, the visibility and the table on the fake
 * toolkit show the result. RunGuarded turns whatever a handler throws into an error box and
 * returns. Quit closes the window with or without a source, and sends the player commands only
 * when one was loaded.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "session/EditorState.h"
#include "support/FakePlayer.h"
#include "support/FakeToolkit.h"
#include "support/WaveFixture.h"
#include "core/Control.h"
#include "session/EventGuard.h"

#include <new>
#include "session/StartUp.h"
#include "session/WindowActions.h"

namespace k7 {
namespace {

using test::Box;

// Runs the test inside a fresh working directory, as the extended-mode test looks there.
class InWorkingDirectory : public testing::Test {
 protected:
  // The old directory is saved before the change. The working directory belongs to the whole
  // process, so without the way back later tests would run in this one.
  InWorkingDirectory() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir.path());
  }
  // The body of a destructor runs before the members are destroyed, so the process has left the
  // temporary directory by the time `dir` goes.
  ~InWorkingDirectory() override { std::filesystem::current_path(previous_); }
  void Touch(const std::string& name) { test::WriteFile(dir.File(name), {}); }

  test::TempDir dir;
  EditorState state;
  test::FakeToolkit toolkit;

 private:
  std::filesystem::path previous_;
};

// Expected once at a start in the normal mode and not at all in the extended mode.
const Box kDisclaimer{
    "免責内容：もし、このプログラムの使用により、使用者に損失や損害が生じたとしても、その責任を負いません。",
    "ご注意", BoxIcon::None};

struct ModeCase {
  const char* name;
  std::vector<std::string> files;
  std::vector<std::string> directories;
  bool extended;
  // By default the files decide; the cases that force the mode set this.
  ModeRequest request = ModeRequest::ByWorkingDirectory;
};

class ExtendedModeTest : public InWorkingDirectory, public testing::WithParamInterface<ModeCase> {};

TEST_P(ExtendedModeTest, DecidesByFilesInTheWorkingDirectory) {
  for (const std::string& file : GetParam().files) Touch(file);
  for (const std::string& sub : GetParam().directories) std::filesystem::create_directory(dir.path() / sub);
  InitialiseMainWindow(state, toolkit, GetParam().request);

  EXPECT_EQ(state.ExtendedMode, GetParam().extended);
  if (GetParam().extended) {
    EXPECT_TRUE(toolkit.boxes.empty());
    EXPECT_TRUE(toolkit.visible[Control::OpenListFile]);
    EXPECT_TRUE(toolkit.visible[Control::SaveListFile]);
    // No entry at all: the extended mode leaves this control's visibility as it was, and does not
    // show it explicitly.
    EXPECT_EQ(toolkit.visible.count(Control::WithoutHeader), 0u);
  } else {
    EXPECT_EQ(toolkit.boxes, std::vector<Box>{kDisclaimer});
    for (const Control hidden :
         {Control::WithoutHeader, Control::SwapBytes, Control::AbsoluteValue, Control::SquareValue}) {
      // at() throws for a control with no entry, so each must have been hidden explicitly; []
      // would take a missing entry for a hidden one.
      EXPECT_FALSE(toolkit.visible.at(hidden)) << hidden;
    }
    EXPECT_EQ(toolkit.visible.count(Control::OpenListFile), 0u);
  }
}

// Either of two names is enough, but it must match in case and be a file: a directory named
// Kolbrane7.exe leaves the mode off. A request for the extended mode wins without a file, and
// beside such a directory too.
INSTANTIATE_TEST_SUITE_P(
    StartUp, ExtendedModeTest,
    testing::Values(ModeCase{"neither", {}, {}, false},
                    ModeCase{"first", {"Kolbrane7.exe"}, {}, true},
                    ModeCase{"second", {"Kolbrane7_sin_kakikae.exe"}, {}, true},
                    ModeCase{"directory", {}, {"Kolbrane7.exe"}, false},
                    ModeCase{"program", {"kolbrane7"}, {}, false},
                    ModeCase{"caseDiffers", {"kolbrane7.exe"}, {}, false},
                    ModeCase{"requested", {}, {}, true, ModeRequest::Extended},
                    ModeCase{"requestedBesideADirectory", {}, {"Kolbrane7.exe"}, true, ModeRequest::Extended}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InWorkingDirectory, NumbersTheTableAndSetsTheInitialState) {
  // Values unlike those of a fresh start, so the checks below prove a reset.
  state.MarkRow = 7;
  state.SourceLoaded = true;
  InitialiseMainWindow(state, toolkit);
  for (int row = 0; row < 100; ++row) {
    EXPECT_EQ(toolkit.CellText(0, row), std::to_string(row + 1));
    for (int col = 1; col < 5; ++col) EXPECT_EQ(toolkit.CellText(col, row), "");
  }
  EXPECT_EQ(state.MarkRow, 0);
  EXPECT_FALSE(state.SourceLoaded);
  EXPECT_EQ(state.Joins.Count, 0);
  EXPECT_FALSE(state.Joins.LayoutDone);
  EXPECT_EQ(state.GridWidth, 440);
}

TEST(RunGuarded, ShowsThePlatformErrorWithAFullStopAndGoesOn) {
  test::FakeToolkit toolkit;
  bool after = false;
  // The thrown text has no full stop; the box adds it, under an empty title.
  RunGuarded(toolkit, [] { throw std::runtime_error("'abc' は整数ではありません"); });
  RunGuarded(toolkit, [&] { after = true; });
  const std::vector<Box> expected{{"'abc' は整数ではありません.", "", BoxIcon::Error}};
  EXPECT_EQ(toolkit.boxes, expected);
  EXPECT_TRUE(after);
}

TEST(RunGuarded, CatchesWhatIsNoStandardExceptionToo) {
  test::FakeToolkit toolkit;
  RunGuarded(toolkit, [] { throw std::bad_alloc(); });
  // An int carries no what(), so the box falls back to a fixed text, with the same full stop.
  RunGuarded(toolkit, [] { throw 7; });
  ASSERT_EQ(toolkit.boxes.size(), 2u);
  EXPECT_EQ(toolkit.boxes[0].text, "std::bad_alloc.");
  EXPECT_EQ(toolkit.boxes[1], (Box{"an error of no known kind.", "", BoxIcon::Error}));
}

TEST(Quit, BeforeAnySourceIssuesNoPlayerCommand) {
  EditorState state;
  test::FakeToolkit toolkit;
  test::FakePlayer player;
  Quit(state, toolkit, player);
  EXPECT_TRUE(player.calls.empty());
  EXPECT_TRUE(toolkit.closed);
}

TEST(Quit, WithASourceStopsAndClosesWithoutNotification) {
  EditorState state;
  state.SourceLoaded = true;
  test::FakeToolkit toolkit;
  test::FakePlayer player;
  player.open = true;
  Quit(state, toolkit, player);
  // The order matters: with notification off first, the stop cannot raise one while the window is
  // closing.
  EXPECT_EQ(player.calls, (std::vector<std::string>{"Notify off", "Stop", "Close"}));
  EXPECT_TRUE(toolkit.closed);
}

// SourceLoaded is true but the player holds no file, as after a failed second open. Quitting must
// not throw then, or the window could not be closed.
TEST(Quit, PlayerLeftWithoutAFileStillQuits) {
  EditorState state;
  state.SourceLoaded = true;
  test::FakeToolkit toolkit;
  test::FakePlayer player;
  EXPECT_NO_THROW(Quit(state, toolkit, player));
  EXPECT_TRUE(toolkit.closed);
}

TEST(LogOutputDirectory, LogsTheShownDirectory) {
  test::FakeToolkit toolkit;
  toolkit.shownDirectory = "/home/user/wave";
  LogOutputDirectory(toolkit);
  EXPECT_EQ(toolkit.log, std::vector<std::string>{"/home/user/wave"});
}

}  // namespace
}  // namespace k7
