/*
 * Tests the status line made from the player's position, length and mode. UpdateStatus reads the
 * player, replaces the content of the pane and stores position and length in the EditorState;
 * without an open file it throws. RefreshStatus is the timer's way to the same line and writes
 * only when a source is loaded and the player is open, so a tick at another moment does nothing.
 */
#include <gtest/gtest.h>

#include "session/EditorState.h"
#include "core/PlatformError.h"
#include "support/FakePlayer.h"
#include "support/FakeToolkit.h"
#include "session/Status.h"

namespace k7 {
namespace {

struct LineCase {
  std::int32_t position;
  std::int32_t length;
  PlayerMode mode;
  const char* line;
};

class UpdateStatusTest : public testing::Test {
 protected:
  UpdateStatusTest() {
    // Times are in milliseconds: 185250 is 185 whole seconds, shown as 3 : 5, and 83500 is shown
    // as 1 : 23.
    player.open = true;
    player.length = 185250;
    player.position = 83500;
    player.mode = PlayerMode::Playing;
  }
  EditorState state;
  test::FakeToolkit toolkit;
  test::FakePlayer player;
};

class StatusLineReads : public UpdateStatusTest, public testing::WithParamInterface<LineCase> {};

// Through the window's timer tick, with the player holding an open source.
TEST_P(StatusLineReads, Text) {
  // Without this the tick would leave the pane empty.
  state.SourceLoaded = true;
  player.position = GetParam().position;
  player.length = GetParam().length;
  player.mode = GetParam().mode;
  RefreshStatus(state, toolkit, player);
  EXPECT_EQ(toolkit.status, std::vector<std::string>{GetParam().line});
}

// Parts of a second are cut off, not rounded: 59999 gives 0 : 59 and 60000 gives 1 : 0. Seconds
// have no leading zero, and minutes run on past the hour, so 3600000 reads 60 : 0.
INSTANTIATE_TEST_SUITE_P(
    Status, StatusLineReads,
    testing::Values(LineCase{83500, 185250, PlayerMode::Playing, "1 : 23 / 3 : 5 ; 83500 / 185250 Playing"},
                    LineCase{0, 0, PlayerMode::Stopped, "0 : 0 / 0 : 0 ; 0 / 0 Stopped"},
                    LineCase{59999, 3599999, PlayerMode::Paused, "0 : 59 / 59 : 59 ; 59999 / 3599999 Paused"},
                    LineCase{60000, 3600000, PlayerMode::NotReady, "1 : 0 / 60 : 0 ; 60000 / 3600000 Not ready"},
                    LineCase{5, 10, PlayerMode::Open, "0 : 0 / 0 : 0 ; 5 / 10 Open"},
                    LineCase{1, 2, PlayerMode::Seeking, "0 : 0 / 0 : 0 ; 1 / 2 Seeking"},
                    LineCase{1, 2, PlayerMode::Recording, "0 : 0 / 0 : 0 ; 1 / 2 Recording"}));

TEST_F(UpdateStatusTest, ReplacesWhateverThePaneHeldAndStoresTheReadings) {
  toolkit.AppendLine(Pane::Status, "typed by the user");
  UpdateStatus(state, toolkit, player);
  // The second call shows that the line is replaced: appending would leave two.
  UpdateStatus(state, toolkit, player);
  EXPECT_EQ(toolkit.status, std::vector<std::string>{"1 : 23 / 3 : 5 ; 83500 / 185250 Playing"});
  EXPECT_EQ(state.MediaLength, 185250);
  EXPECT_EQ(state.MediaPosition, 83500);
}

// The designed line stands as it is, the notice after it; the log line says why.
TEST_F(UpdateStatusTest, APlayWithoutSoundSaysSoAfterTheModeAndTheLogSaysWhy) {
  player.silent = true;
  UpdateStatus(state, toolkit, player);
  EXPECT_EQ(toolkit.status, std::vector<std::string>{"1 : 23 / 3 : 5 ; 83500 / 185250 Playing 無音再生 (no sound output)"});
  ReportMissingSound(toolkit, "PULSE_SERVER unset / connection refused");
  EXPECT_EQ(toolkit.log.back(), "no sound server: PULSE_SERVER unset / connection refused; playing silently");
}

// The player is read before the pane is touched, so a failed reading leaves the last line
// standing.
TEST_F(UpdateStatusTest, NoDeviceRaisesBeforeThePaneIsCleared) {
  player.open = false;
  toolkit.AppendLine(Pane::Status, "last line");
  EXPECT_THROW(UpdateStatus(state, toolkit, player), PlatformError);
  EXPECT_EQ(toolkit.status, std::vector<std::string>{"last line"});
}

TEST_F(UpdateStatusTest, TimerRefreshesOnlyWithASourceHeldOpen) {
  RefreshStatus(state, toolkit, player);
  EXPECT_TRUE(toolkit.status.empty());  // before any source is opened

  state.SourceLoaded = true;
  RefreshStatus(state, toolkit, player);
  EXPECT_EQ(toolkit.status.size(), 1u);

  player.open = false;  // a failed re-open left the player without a file
  // Emptied so that a line written by the next tick would show.
  toolkit.ClearPane(Pane::Status);
  EXPECT_NO_THROW(RefreshStatus(state, toolkit, player));
  EXPECT_TRUE(toolkit.status.empty());
  EXPECT_TRUE(toolkit.boxes.empty());
}

}  // namespace
}  // namespace k7
