/*
 * Drives the transport handlers against a player fixture with a sound of 60000 ms and a fake
 * toolkit that records what they write. A test brings the player into a mode and position, calls a
 * handler, and then checks the log, the status line and the player itself. Advance moves the time
 * on by a given number of milliseconds, so positions can be compared exactly. SetUp opens the
 * player and marks a source as loaded; tests that need the refusal without a source clear that
 * flag themselves.
 */
#include <gtest/gtest.h>

#include "segments/ToolkitCells.h"
#include "session/EditorState.h"
#include "core/PlatformError.h"
#include "media/PlayerFixture.h"
#include "support/FakeToolkit.h"
#include "session/Transport.h"

namespace k7 {
namespace {

using Lines = std::vector<std::string>;

class TransportTest : public testing::Test, public test::PlayerFixture {
 protected:
  void SetUp() override {
    player.Open();
    state.SourceLoaded = true;
  }
  void PlayFrom(std::int32_t ms) {
    player.Seek(ms);
    player.Play();
  }

  EditorState state;
  test::FakeToolkit toolkit;
  // Built from the toolkit and so declared after it, as members are initialised in order of
  // declaration. Cells set through the toolkit are the ones the handlers read through this table.
  ToolkitCells table{toolkit};
};

struct StepCase {
  // Becomes the end of the test's name, so it must be unique in its list and hold only letters,
  // digits and underscores.
  const char* name;
  std::int32_t from;
  std::int32_t step;
  bool playing;
  std::int32_t landed;
};

class SeekByTest : public TransportTest, public testing::WithParamInterface<StepCase> {};

TEST_P(SeekByTest, MovesWithinTheSoundOnly) {
  const StepCase& c = GetParam();
  player.Seek(c.from);
  if (c.playing) player.Play();
  SeekBy(state, toolkit, player, c.step);
  // The position is logged once even where the step was refused and the player stays put.
  EXPECT_EQ(toolkit.log, Lines{std::to_string(c.landed)});
  EXPECT_EQ(player.Mode(), c.playing ? PlayerMode::Playing : PlayerMode::Stopped);
  // Tells a player that really runs from one that only reports the mode: it gains 100 ms when
  // playing and nothing when stopped.
  Advance(100);
  EXPECT_EQ(player.Position(), c.landed + (c.playing ? 100 : 0));
  EXPECT_EQ(state.MediaLength, 60000);
  EXPECT_EQ(toolkit.status.size(), 1u);
}

// A step that would leave the sound is dropped whole, not cut to the nearest end: 1500 - 2000 is
// below 0, so the position stays 1500. The start can be reached, the length cannot: 50000 + 10000
// = 60000 is refused, while 49999 + 10000 = 59999 is taken.
INSTANTIATE_TEST_SUITE_P(Transport, SeekByTest,
                         testing::Values(StepCase{"plus60PastTheEnd", 30000, 60000, true, 30000},
                                         StepCase{"minus2BeforeTheStart", 1500, -2000, false, 1500},
                                         StepCase{"minus2ToTheStart", 2000, -2000, false, 0},
                                         StepCase{"toTheLengthItself", 50000, 10000, false, 50000},
                                         StepCase{"justBeforeTheEnd", 49999, 10000, false, 59999},
                                         StepCase{"stepWhilePlaying", 10000, 10000, true, 20000},
                                         StepCase{"stepWhileStopped", 10000, -10000, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The step moves 5000 to 7000 without waking the player. Pause works as a toggle, so the next call
// resumes from the new position, and 300 ms later it stands at 7300.
TEST_F(TransportTest, AStepWhilePausedStaysPausedAndPauseGoesOnFromThere) {
  PlayFrom(5000);
  player.Pause();
  SeekBy(state, toolkit, player, 2000);
  EXPECT_EQ(toolkit.log, Lines{"7000"});
  EXPECT_EQ(player.Mode(), PlayerMode::Paused);
  EXPECT_EQ(toolkit.status, Lines{"0 : 7 / 1 : 0 ; 7000 / 60000 Paused"});
  Pause(state, toolkit, player);
  EXPECT_EQ(player.Mode(), PlayerMode::Playing);
  Advance(300);
  EXPECT_EQ(player.Position(), 7300);
}

class PlayRowSegmentTest : public TransportTest {
 protected:
  PlayRowSegmentTest() {
    // Column 2 holds the start and column 3 the end; row 2 is the third row, which the log calls
    // Row=3.
    toolkit.SetCellText(2, 2, "1500");
    toolkit.SetCellText(3, 2, "4200");
  }
  // Grid rows are 13 high, so 2 * 13 + 5 = 31 falls 5 into the third row.
  static constexpr int kThirdRowY = 2 * 13 + 5;
};

TEST_F(PlayRowSegmentTest, PlaysTheRowBesideTheClickWhenStopped) {
  PlayRowSegment(state, toolkit, table, player, 7, kThirdRowY);
  EXPECT_EQ(toolkit.log, (Lines{" Row=3", " restart=1500 /end=4200", "+Direct play"}));
  EXPECT_EQ(player.Position(), 1500);
  // The segment lasts 4200 - 1500 = 2700 ms, so the player stops exactly at the row's end and not
  // at the end of the sound.
  Advance(2700);
  EXPECT_EQ(player.Mode(), PlayerMode::Stopped);
  EXPECT_EQ(player.Position(), 4200);
  EXPECT_EQ(toolkit.status.size(), 1u);
}

TEST_F(PlayRowSegmentTest, JumpsToTheSegmentWhilePlaying) {
  PlayFrom(20000);
  PlayRowSegment(state, toolkit, table, player, 7, kThirdRowY);
  // The direct play line is missing here because the player already runs and is only moved.
  EXPECT_EQ(toolkit.log, (Lines{" Row=3", " restart=1500 /end=4200"}));
  EXPECT_EQ(player.Mode(), PlayerMode::Playing);
  EXPECT_EQ(player.Position(), 1500);
}

TEST_F(PlayRowSegmentTest, FollowsTheGridsScrolling) {
  // With two rows scrolled away, a click at height 5 hits the first visible row, which is the
  // third of the table.
  toolkit.topRow = 2;
  PlayRowSegment(state, toolkit, table, player, 7, 5);
  EXPECT_EQ(toolkit.log[0], " Row=3");
}

TEST_F(PlayRowSegmentTest, OnlyTheRowLineWhereThereIsNothingToPlay) {
  // 13 * 5 = 65 is the top edge of the sixth row. The log keeps the lines of all three calls, and
  // a click below the table is logged as row 0.
  PlayRowSegment(state, toolkit, table, player, 7, 13 * 5);  // row 6 has no start
  PlayRowSegment(state, toolkit, table, player, 7, 13 * 200);  // below the last row
  state.SourceLoaded = false;
  PlayRowSegment(state, toolkit, table, player, 7, kThirdRowY);
  EXPECT_EQ(toolkit.log, (Lines{" Row=6", " Row=0", " Row=3"}));
  EXPECT_EQ(player.Mode(), PlayerMode::Stopped);
}

TEST_F(PlayRowSegmentTest, ARowThatStartsWhereItEndsLeavesAPausedPlayerPaused) {
  // The row now runs from 1500 to 1500 and has nothing to play, so neither the mode nor the
  // position may change.
  toolkit.SetCellText(3, 2, "1500");
  PlayFrom(20000);
  player.Pause();
  PlayRowSegment(state, toolkit, table, player, 7, kThirdRowY);
  EXPECT_EQ(player.Mode(), PlayerMode::Paused);
  EXPECT_EQ(player.Position(), 20000);
  Pause(state, toolkit, player);  // PAUSE still resumes
  EXPECT_EQ(player.Mode(), PlayerMode::Playing);
}

struct RefusedRow {
  const char* name;
  const char* start;
  const char* end;
  const char* reason;
};

class RefusedRowTest : public PlayRowSegmentTest, public testing::WithParamInterface<RefusedRow> {};

TEST_P(RefusedRowTest, KeepsPlayingAndSaysWhy) {
  toolkit.SetCellText(2, 2, GetParam().start);
  toolkit.SetCellText(3, 2, GetParam().end);
  PlayFrom(20000);
  // Moves the play on to 20500, so the final 20600 shows that it ran through the refused click
  // without a stop or a jump.
  Advance(500);
  PlayRowSegment(state, toolkit, table, player, 7, kThirdRowY);
  EXPECT_EQ(toolkit.log, (Lines{" Row=3", std::string(" restart=") + GetParam().start + " /end=" + GetParam().end,
                               std::string(" not played: ") + GetParam().reason}));
  EXPECT_EQ(player.Mode(), PlayerMode::Playing);
  Advance(100);
  EXPECT_EQ(player.Position(), 20600);
}

// Each row breaks one rule and keeps the others: 59000 to 61000 is in order but passes the length,
// and -5 to 4000 is in order but starts too early. An equal start and end is refused like a
// reversed pair.
INSTANTIATE_TEST_SUITE_P(
    Transport, RefusedRowTest,
    testing::Values(RefusedRow{"startAfterEnd", "5000", "4000", "start 5000 is not before end 4000"},
                    RefusedRow{"emptyRange", "4000", "4000", "start 4000 is not before end 4000"},
                    RefusedRow{"endPastTheSound", "59000", "61000", "end 61000 is past the length 60000"},
                    RefusedRow{"negativeStart", "-5", "4000", "start -5 is before 0"}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty end beside a filled start throws, unlike an empty start, which is passed over quietly.
// The throw comes before the restart line is logged and before the player is touched.
TEST_F(PlayRowSegmentTest, AnEndThatIsNotANumberLeavesThePlayerAlone) {
  toolkit.SetCellText(3, 2, "");
  PlayFrom(20000);
  EXPECT_THROW(PlayRowSegment(state, toolkit, table, player, 7, kThirdRowY), PlatformError);
  EXPECT_EQ(toolkit.log, Lines{" Row=3"});
  EXPECT_EQ(player.Mode(), PlayerMode::Playing);
}

TEST_F(TransportTest, SingleCommandButtonsNeedASourceAndAnswerInTheStatusLine) {
  state.SourceLoaded = false;
  Play(state, toolkit, player);
  EXPECT_EQ(player.Mode(), PlayerMode::Stopped);
  EXPECT_TRUE(toolkit.status.empty());
  state.SourceLoaded = true;
  struct Step {
    void (*click)(EditorState&, Toolkit&, MediaPlayer&);
    const char* status;
  };
  // Stop, to the start and to the end end a play where they leave the position.
  const Step steps[] = {{Play, "0 : 0 / 1 : 0 ; 0 / 60000 Playing"},
                        {Pause, "0 : 0 / 1 : 0 ; 0 / 60000 Paused"},
                        {Pause, "0 : 0 / 1 : 0 ; 0 / 60000 Playing"},
                        {GoToEnd, "1 : 0 / 1 : 0 ; 60000 / 60000 Stopped"},
                        {Play, "0 : 0 / 1 : 0 ; 0 / 60000 Playing"},
                        {GoToStart, "0 : 0 / 1 : 0 ; 0 / 60000 Stopped"},
                        {Play, "0 : 0 / 1 : 0 ; 0 / 60000 Playing"},
                        {Stop, "0 : 0 / 1 : 0 ; 0 / 60000 Stopped"}};
  // The clicks build on each other, so their order matters: Play after GoToEnd starts again from
  // 0. The status is compared with a single line each time, so a click has to replace the text and
  // not add to it.
  for (const Step& step : steps) {
    step.click(state, toolkit, player);
    EXPECT_EQ(toolkit.status, Lines{step.status});
  }
}

TEST_F(TransportTest, ANotificationAsksForTheNextAndRefreshesTheStatus) {
  PlayFrom(59000);
  // Runs 1000 ms past the end; the position stays at 60000 and one notification is posted.
  Advance(2000);
  ASSERT_EQ(posted, 1);
  OnPlayFinished(state, toolkit, player);
  EXPECT_EQ(toolkit.status, Lines{"1 : 0 / 1 : 0 ; 60000 / 60000 Stopped"});
  player.Stop();  // the request set by the notification makes even a stop notify
  EXPECT_EQ(posted, 2);
}

}  // namespace
}  // namespace k7
