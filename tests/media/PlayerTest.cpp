#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/PlatformError.h"
#include "media/PlayerFixture.h"
#include "media/SoundFile.h"
#include "support/WaveFixture.h"
#include "split/SegmentWriter.h"

namespace k7 {
namespace {

class PlayerTest : public testing::Test, public test::PlayerFixture {
 protected:
  void SetUp() override { player.Open(); }
};

TEST_F(PlayerTest, OpensStoppedAtTheStart) {
  EXPECT_TRUE(player.IsOpen());
  EXPECT_EQ(player.Mode(), PlayerMode::Stopped);
  EXPECT_EQ(player.Length(), 60000);
  EXPECT_EQ(player.Position(), 0);
  EXPECT_EQ(posted, 0);
}

TEST_F(PlayerTest, PlaysToTheEndAndNotifiesOnce) {
  player.Play();
  Advance(1500);
  EXPECT_EQ(player.Mode(), PlayerMode::Playing);
  EXPECT_EQ(player.Position(), 1500);
  Advance(60000);
  EXPECT_EQ(player.Mode(), PlayerMode::Stopped);
  EXPECT_EQ(player.Position(), 60000);
  EXPECT_EQ(posted, 1);
  Advance(1000);
  EXPECT_EQ(posted, 1);
}

TEST_F(PlayerTest, PlayAtTheEndRewindsFirst) {
  player.SeekToEnd();
  player.Play();
  Advance(10);
  EXPECT_EQ(player.Position(), 10);
}

TEST_F(PlayerTest, OneShotRangePlaysOnceThenPlayGoesOnWithoutRewinding) {
  player.SetStartPos(1500);
  player.SetEndPos(4200);
  player.Play();
  EXPECT_EQ(player.Position(), 1500);
  Advance(2699);
  EXPECT_EQ(player.Mode(), PlayerMode::Playing);
  Advance(1);
  EXPECT_EQ(player.Mode(), PlayerMode::Stopped);
  EXPECT_EQ(player.Position(), 4200);
  EXPECT_EQ(posted, 1);
  player.Play();  // the range was used up
  Advance(100);
  EXPECT_EQ(player.Position(), 4300);
}

struct RefusedRange {
  std::int32_t start;
  std::int32_t end;
};

class PlayerRefusesRange : public PlayerTest, public testing::WithParamInterface<RefusedRange> {};

TEST_P(PlayerRefusesRange, QuietlyAndLeavesThePlayerAsItWas) {
  player.Play();
  Advance(300);
  player.Pause();
  player.SetStartPos(GetParam().start);
  player.SetEndPos(GetParam().end);
  EXPECT_NO_THROW(player.Play());
  EXPECT_EQ(player.Mode(), PlayerMode::Paused);
  EXPECT_EQ(player.Position(), 300);
  player.TogglePause();  // the pause still resumes
  Advance(100);
  EXPECT_EQ(player.Mode(), PlayerMode::Playing);
  EXPECT_EQ(player.Position(), 400);
}

INSTANTIATE_TEST_SUITE_P(Player, PlayerRefusesRange,
                         testing::Values(RefusedRange{4200, 1500}, RefusedRange{1500, 1500}, RefusedRange{0, 70000},
                                         RefusedRange{-5, 100}, RefusedRange{60001, 60002}));

TEST_F(PlayerTest, ARefusedSeekLeavesAPlayingPlayerPlaying) {
  player.Play();
  Advance(100);
  player.Seek(90000);
  player.Seek(-1);
  EXPECT_EQ(player.Mode(), PlayerMode::Playing);
  Advance(100);
  EXPECT_EQ(player.Position(), 200);
  EXPECT_EQ(posted, 0);
}

TEST_F(PlayerTest, PauseHoldsThePositionAndResumeGoesOn) {
  player.Play();
  Advance(300);
  player.TogglePause();
  EXPECT_EQ(player.Mode(), PlayerMode::Paused);
  Advance(5000);
  EXPECT_EQ(player.Position(), 300);
  player.TogglePause();
  EXPECT_EQ(player.Mode(), PlayerMode::Playing);
  Advance(200);
  EXPECT_EQ(player.Position(), 500);
}

TEST_F(PlayerTest, PauseAndToggleOnAStoppedPlayerDoNothing) {
  player.Pause();
  player.TogglePause();
  EXPECT_EQ(player.Mode(), PlayerMode::Stopped);
  EXPECT_EQ(posted, 0);
}

TEST_F(PlayerTest, ResumeOfAStoppedPlayerPlays) {
  player.Resume();
  EXPECT_EQ(player.Mode(), PlayerMode::Playing);
}

TEST_F(PlayerTest, SeekStopsPlaybackAndSupersedesItsNotification) {
  player.Play();
  Advance(100);
  player.Seek(30000);
  EXPECT_EQ(player.Mode(), PlayerMode::Stopped);
  EXPECT_EQ(player.Position(), 30000);
  EXPECT_EQ(posted, 1);  // the play's notification, superseded
  player.Seek(90000);    // refused: out of range
  EXPECT_EQ(player.Position(), 30000);
}

TEST_F(PlayerTest, NotifyIsAOneShotRequest) {
  player.SetNotify(true);
  player.Stop();  // honours the request although it would not ask by itself
  EXPECT_EQ(posted, 1);
  player.Stop();
  EXPECT_EQ(posted, 1);

  player.SetNotify(false);
  player.Play();  // asks for none this time
  Advance(60000);
  EXPECT_EQ(posted, 1);
  player.Play();  // unset again: a play asks
  Advance(60000);
  EXPECT_EQ(posted, 2);
}

TEST_F(PlayerTest, SeekToStartNeverNotifiesAndLeavesTheRequest) {
  player.SetNotify(true);
  player.SeekToStart();
  EXPECT_EQ(posted, 0);
  player.SeekToEnd();
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(player.Position(), 60000);
}

TEST_F(PlayerTest, PositionsRoundTripInMilliseconds) {
  test::PlayerFixture fixture;
  test::WaveSpec recipe;
  recipe.sampleRate = 44100;
  recipe.data = test::Bytes(44100 * 4 * 3, 0);
  test::WriteFile(fixture.path, test::BuildWave(recipe));
  fixture.player.Open();
  for (const std::int32_t ms : {0, 1, 1001, 1999, 2999}) {
    fixture.player.Seek(ms);
    EXPECT_EQ(fixture.player.Position(), ms);
  }
  EXPECT_EQ(fixture.player.Length(), 3000);
}

TEST_F(PlayerTest, AnEndReportedForAnEarlierPlayIsIgnored) {
  player.SetStartPos(0);
  player.SetEndPos(100);
  player.Play();
  clock.AdvanceMs(200);  // the output has finished the range, the player has not looked yet
  player.SetStartPos(1000);
  player.Play();
  player.Tick();
  EXPECT_EQ(player.Mode(), PlayerMode::Playing);
  Advance(50);
  EXPECT_EQ(player.Position(), 1050);
}

TEST_F(PlayerTest, ALengthThatIsNotWholeMillisecondsStillRewinds) {
  test::PlayerFixture fixture;
  test::WaveSpec recipe;
  recipe.sampleRate = 44100;
  recipe.data = test::Bytes((44100 * 3 + 10) * 4, 0);
  test::WriteFile(fixture.path, test::BuildWave(recipe));
  fixture.player.Open();
  fixture.player.Seek(fixture.player.Length());
  fixture.player.Play();
  fixture.Advance(500);
  EXPECT_EQ(fixture.player.Mode(), PlayerMode::Playing);
  EXPECT_EQ(fixture.player.Position(), 500);
}

TEST_F(PlayerTest, NoNoticeReachesAClosedDevice) {
  player.SetNotify(true);
  player.Play();
  player.Stop();  // the play's notice, superseded, is queued
  player.SetNotify(true);
  player.Close();
  EXPECT_EQ(Deliver(), 0);
  player.SetNotify(true);
  player.Open();  // a new device: its own notices arrive
  EXPECT_EQ(Deliver(), 1);
}

TEST(PlayerLifetime, DestroyingThePlayerInAnyStateIsSafe) {
  for (int state = 0; state < 4; ++state) {
    test::PlayerFixture fixture;
    std::vector<std::function<void()>> queued;
    int notices = 0;
    auto player = std::make_unique<Player>(fixture.output, [&](std::function<void()> task) {
      queued.push_back(std::move(task));
    });
    player->OnNotify = [&] { ++notices; };
    player->SetFileName(fixture.path);
    if (state > 0) player->Open();
    if (state > 1) player->Play();
    if (state > 2) player->Pause();
    player.reset();
    fixture.clock.AdvanceMs(1000);
    for (auto& task : queued) task();
    EXPECT_EQ(notices, 0);
  }
}

// Notes what the player asks its output to play.
class RangeRecorder : public PlaybackOutput {
 public:
  void Start(std::uint64_t, std::shared_ptr<SoundFile>, std::int64_t fromFrame, std::int64_t toFrame) override {
    from = fromFrame;
    to = toFrame;
  }
  void Pause() override {}
  void Resume() override {}
  void Stop() override {}
  PlayProgress Progress() const override { return {}; }
  std::int64_t from = -1;
  std::int64_t to = -1;
};

TEST(PlayerFrames, ARowPlaysTheFramesTheSegmentWriterCuts) {
  for (const std::uint32_t rate : {8000u, 11025u, 22050u, 44100u, 48000u, 96000u, 192000u}) {
    test::TempDir dir;
    test::WaveSpec recipe;
    recipe.sampleRate = rate;
    recipe.channels = 1;
    recipe.data = test::Bytes(rate * 2 * 5, 0);
    test::WriteFile(dir.File("source.wav"), test::BuildWave(recipe));
    RangeRecorder output;
    Player player(output, nullptr);
    player.SetFileName(dir.File("source.wav"));
    player.Open();
    for (const auto& [start, end] : {std::pair{1001, 1500}, std::pair{0, 4999}, std::pair{333, 4000}}) {
      player.SetStartPos(start);
      player.SetEndPos(end);
      player.Play();
      EXPECT_EQ(output.from * 2, MsToByteOffset(start, rate, 2)) << rate << " Hz from " << start;
      EXPECT_EQ(output.to * 2, MsToByteOffset(end, rate, 2)) << rate << " Hz to " << end;
      player.Seek(start);
      EXPECT_EQ(player.Position(), start) << rate << " Hz";
    }
  }
}

TEST(PlayerWithoutDevice, CommandsThatNeedOneRaiseTheDeviceError) {
  test::PlayerFixture fixture;
  Player& player = fixture.player;
  const std::vector<std::function<void()>> needing = {
      [&] { player.Play(); },      [&] { player.Pause(); },     [&] { player.TogglePause(); },
      [&] { player.Resume(); },    [&] { player.Stop(); },      [&] { player.Seek(0); },
      [&] { player.SeekToStart(); }, [&] { player.SeekToEnd(); }, [&] { player.Length(); }};
  for (const auto& command : needing) {
    try {
      command();
      ADD_FAILURE() << "no error";
    } catch (const PlatformError& error) {
      EXPECT_EQ(std::string(error.what()), "MCI デバイスがありません");
    }
  }
  EXPECT_EQ(player.Position(), 0);
  EXPECT_EQ(player.Mode(), PlayerMode::NotReady);
  EXPECT_NO_THROW(player.Close());
  EXPECT_NO_THROW(player.SetStartPos(5));
}

TEST(PlayerWithoutDevice, AFileTheDecoderRefusesRaisesItsTextAndLeavesNoDevice) {
  test::PlayerFixture fixture;
  fixture.player.Open();
  test::WriteFile(fixture.dir.File("notes.txt"), test::Bytes(100, 'x'));
  fixture.player.SetFileName(fixture.dir.File("notes.txt"));
  try {
    fixture.player.Open();
    FAIL();
  } catch (const PlatformError& error) {
    EXPECT_FALSE(std::string(error.what()).empty());
  }
  EXPECT_FALSE(fixture.player.IsOpen());
}

// Bytes this process has read so far, by any means.
std::int64_t BytesReadByThisProcess() {
  std::ifstream io("/proc/self/io");
  for (std::string key; io >> key;) {
    std::int64_t value = 0;
    io >> value;
    if (key == "rchar:") return value;
  }
  return -1;
}

// Half an hour of stereo, a hole in the file, in the given sample format.
std::string LongSource(const test::TempDir& dir, std::uint16_t formatTag, std::uint16_t bitsPerSample) {
  const std::string path = dir.File("long.wav");
  test::WaveSpec recipe;
  recipe.formatTag = formatTag;
  recipe.bitsPerSample = bitsPerSample;
  test::WriteFile(path, test::BuildWave(recipe));
  const std::uint32_t data = 44100u * test::BlockAlignOf(recipe) * 1800;
  test::Bytes header = test::ReadFile(path);
  for (int k = 0; k < 4; ++k) {
    header[4 + k] = static_cast<std::uint8_t>((data + 36) >> (8 * k));
    header[40 + k] = static_cast<std::uint8_t>(data >> (8 * k));
  }
  test::WriteFile(path, header);
  std::filesystem::resize_file(path, 44 + data);
  return path;
}

struct SampleFormat {
  const char* name;
  std::uint16_t formatTag;
  std::uint16_t bitsPerSample;
};

class SoundFileOpening : public testing::TestWithParam<SampleFormat> {};

TEST_P(SoundFileOpening, ReadsTheHeaderNotTheData) {
  test::TempDir dir;
  const std::string path = LongSource(dir, GetParam().formatTag, GetParam().bitsPerSample);
  ASSERT_GE(BytesReadByThisProcess(), 0);
  const std::int64_t before = BytesReadByThisProcess();
  SoundFile file;
  ASSERT_TRUE(file.Open(path));
  EXPECT_LT(BytesReadByThisProcess() - before, 1 << 20);
}

INSTANTIATE_TEST_SUITE_P(SoundFileTest, SoundFileOpening,
                         testing::Values(SampleFormat{"pcm16", 1, 16}, SampleFormat{"float32", 3, 32},
                                         SampleFormat{"float64", 3, 64}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoundFileTest, FloatSamplesPlayAtTheirLevelWithFullScaleAtOne) {
  const std::vector<float> samples{0.5f, -0.25f, 1.0f, -1.0f, 1.5f, -3.0f, 0.0f, 0.001f};
  const std::vector<std::int16_t> expected{16384, -8192, 32767, -32767, 32767, -32767, 0, 33};
  test::WaveSpec recipe;
  recipe.formatTag = 3;
  recipe.bitsPerSample = 32;
  recipe.data.resize(samples.size() * sizeof(float));
  std::memcpy(recipe.data.data(), samples.data(), recipe.data.size());
  test::TempDir dir;
  const std::string path = dir.File("quiet.wav");
  test::WriteFile(path, test::BuildWave(recipe));

  SoundFile file;
  ASSERT_TRUE(file.Open(path));
  std::vector<std::int16_t> read(samples.size());
  ASSERT_EQ(file.ReadFrames(read.data(), 4), 4);
  EXPECT_EQ(read, expected);
}

}  // namespace
}  // namespace k7
