/*
 * Checks a Player's mode, position and posted notices after sequences of commands, then checks
 * which 16-bit samples a SoundFile yields from generated WAVE files. The player tests run on a
 * clock that moves only when a test advances it; the Tick inside Advance is the moment at which
 * the player learns that its output has finished, so advancing the clock alone leaves an end
 * unnoticed. Two substitute outputs cover what the silent one cannot show: one records the frame
 * range asked for, the other reports whatever progress the test writes into it. PlayTimeline is
 * tested directly, with explicit times in microseconds.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

#include "core/PlatformError.h"
#include "media/PlayerFixture.h"
#include "media/SoundFile.h"
#include "support/FifoWait.h"
#include "support/WaveFixture.h"
#include "split/SegmentWriter.h"

namespace k7 {
namespace {

// The fixture is a base, so tests reach player, clock and posted directly. Its constructor has
// already written the file and named it to the player before SetUp opens it.
class PlayerTest : public testing::Test, public test::PlayerFixture {
 protected:
  void SetUp() override { player.Open(); }
};

// The length follows from the fixture's file: 120000 bytes of two-byte mono frames are 60000
// frames, and at 1000 frames a second each lasts one millisecond.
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
  // The clock now stands 61500 ms after the start, 1500 past the end, so the position must stop at
  // the length and not follow the clock.
  Advance(60000);
  EXPECT_EQ(player.Mode(), PlayerMode::Stopped);
  EXPECT_EQ(player.Position(), 60000);
  EXPECT_EQ(posted, 1);
  // A further Tick after the end must not post the same notice again.
  Advance(1000);
  EXPECT_EQ(posted, 1);
}

// From 60000 there is nothing left to play, so a position of 10 after 10 ms shows that the play
// began again at zero.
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
  // The range lasts 4200 - 1500 = 2700 ms. One millisecond short of that it must still be playing,
  // and the next one ends it.
  Advance(2699);
  EXPECT_EQ(player.Mode(), PlayerMode::Playing);
  Advance(1);
  EXPECT_EQ(player.Mode(), PlayerMode::Stopped);
  EXPECT_EQ(player.Position(), 4200);
  EXPECT_EQ(posted, 1);
  player.Play();  // the range was used up
  Advance(100);
  // 4300 is 4200 + 100: the play goes on from where the range ended, and neither the old start nor
  // the old end applies again.
  EXPECT_EQ(player.Position(), 4300);
}

struct RefusedRange {
  std::int32_t start;
  std::int32_t end;
};

class PlayerRefusesRange : public PlayerTest, public testing::WithParamInterface<RefusedRange> {};

// The player is paused at 300 first, so that a refused range which still moved the position, ended
// the pause or replaced the play's end would show in what follows.
TEST_P(PlayerRefusesRange, QuietlyAndLeavesThePlayerAsItWas) {
  player.Play();
  Advance(300);
  player.Pause();
  player.SetStartPos(GetParam().start);
  player.SetEndPos(GetParam().end);
  EXPECT_NO_THROW(player.Play());
  EXPECT_EQ(player.Mode(), PlayerMode::Paused);
  EXPECT_EQ(player.Position(), 300);
  // 400 is 300 + 100, so the pause kept its place through the refused play.
  player.TogglePause();  // the pause still resumes
  Advance(100);
  EXPECT_EQ(player.Mode(), PlayerMode::Playing);
  EXPECT_EQ(player.Position(), 400);
}

// In order: the end before the start, an empty range, an end past the 60000 ms length, a negative
// start, and both ends past the length.
INSTANTIATE_TEST_SUITE_P(Player, PlayerRefusesRange,
                         testing::Values(RefusedRange{4200, 1500}, RefusedRange{1500, 1500}, RefusedRange{0, 70000},
                                         RefusedRange{-5, 100}, RefusedRange{60001, 60002}));

TEST_F(PlayerTest, ARefusedSeekLeavesAPlayingPlayerPlaying) {
  player.Play();
  Advance(100);
  player.Seek(90000);
  player.Seek(-1);
  EXPECT_EQ(player.Mode(), PlayerMode::Playing);
  // 200 is 100 + 100: neither refused seek interrupted the play, and with nothing superseded no
  // notice is due.
  Advance(100);
  EXPECT_EQ(player.Position(), 200);
  EXPECT_EQ(posted, 0);
}

TEST_F(PlayerTest, PauseHoldsThePositionAndResumeGoesOn) {
  player.Play();
  Advance(300);
  player.TogglePause();
  EXPECT_EQ(player.Mode(), PlayerMode::Paused);
  // The clock runs on for five seconds while paused, and none of it may be added to the position.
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
  // The first Stop used the request up, so an identical second one posts nothing.
  player.Stop();
  EXPECT_EQ(posted, 1);

  player.SetNotify(false);
  player.Play();  // asks for none this time
  Advance(60000);
  EXPECT_EQ(posted, 1);
  // The previous play left the position at the end, so this one rewinds and again needs the full
  // 60000 ms to finish.
  player.Play();  // unset again: a play asks
  Advance(60000);
  EXPECT_EQ(posted, 2);
}

// The request has to outlive SeekToStart: the single notice is posted by the SeekToEnd that
// follows it.
TEST_F(PlayerTest, SeekToStartNeverNotifiesAndLeavesTheRequest) {
  player.SetNotify(true);
  player.SeekToStart();
  EXPECT_EQ(posted, 0);
  player.SeekToEnd();
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(player.Position(), 60000);
}

// At 44100 Hz a millisecond is 44.1 frames, so most positions fall between frames. 1001 ms is
// 44144.1 frames; frame 44144 lies at 1000.998 ms, and truncating on the way back as well would
// give 1000. The separate fixture is needed because its file is replaced by a 44100 Hz one before
// the player opens it.
TEST_F(PlayerTest, PositionsRoundTripInMilliseconds) {
  test::PlayerFixture fixture;
  test::WaveRecipe recipe;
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
  // This play begins while the output still holds the finished end of the first one. The Tick
  // below must not take that end for the new play's, or the mode would turn to Stopped; 1050 is
  // the new start plus 50.
  player.Play();
  player.Tick();
  EXPECT_EQ(player.Mode(), PlayerMode::Playing);
  Advance(50);
  EXPECT_EQ(player.Position(), 1050);
}

TEST_F(PlayerTest, ALengthThatIsNotWholeMillisecondsStillRewinds) {
  test::PlayerFixture fixture;
  test::WaveRecipe recipe;
  recipe.sampleRate = 44100;
  // Ten frames beyond three seconds make 3000.23 ms, which Length gives as 3000. Frame 132300,
  // where 3000 ms falls, is ten short of the end, so a rewind decided by comparing frames would
  // not happen, and the play would run out after a fraction of a millisecond.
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
  // Deliver puts its own counter in place of OnNotify, so zero means that the queued tasks ran
  // without calling it.
  EXPECT_EQ(Deliver(), 0);
  player.SetNotify(true);
  // Deliver emptied the queue, so the one notice counted next comes from this Open and not from
  // before the Close.
  player.Open();  // a new device: its own notices arrive
  EXPECT_EQ(Deliver(), 1);
}

TEST(PlayerLifetime, DestroyingThePlayerInAnyStateIsSafe) {
  // States 0 to 3 are: named but not opened, opened, playing, paused.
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
    // The queue outlives the player here, as an event loop's would. Tasks still in it run
    // afterwards and must neither touch the destroyed player nor call its OnNotify.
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
  // No frame is negative, so if Start were not called before the first comparison, -1 would fail
  // it.
  std::int64_t from = -1;
  std::int64_t to = -1;
};

// Player and segment writer turn milliseconds into a place in the file separately, and both must
// land on the same frame. At 11025 Hz, 1001 ms is 11036.025 frames, so they have to treat the
// fraction alike. Frames are two bytes here, mono 16-bit, which is why the recorded frame numbers
// are doubled before being compared with byte offsets.
TEST(PlayerFrames, ARowPlaysTheFramesTheSegmentWriterCuts) {
  for (const std::uint32_t rate : {8000u, 11025u, 22050u, 44100u, 48000u, 96000u, 192000u}) {
    test::TempDir dir;
    test::WaveRecipe recipe;
    recipe.sampleRate = rate;
    recipe.channels = 1;
    // Five seconds of two-byte frames, so that the largest end, 4999 ms, is inside the file at
    // each rate.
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
      // The seek also stops the play, so the next range starts from a stopped player. The position
      // must come back as the exact millisecond although the frame it stands on may lie slightly
      // before it.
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
  // Length is in the list, while Position and Mode below answer without a device, with 0 and
  // NotReady.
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

// The first Open succeeds, so a device exists when the second one fails. The failure must not
// leave the player open on the earlier file.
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
  // The rchar field counts bytes returned by read calls, including those served from the page
  // cache, so a file that was just written still counts in full when it is read.
  std::ifstream io("/proc/self/io");
  for (std::string key; io >> key;) {
    std::int64_t value = 0;
    io >> value;
    if (key == "rchar:") return value;
  }
  // Reached where the file or the field is absent; the caller asserts on a non-negative result
  // before it measures.
  return -1;
}

// Half an hour of stereo, a hole in the file, in the given sample format.
std::string LongSource(const test::TempDir& dir, std::uint16_t formatTag, std::uint16_t bitsPerSample) {
  const std::string path = dir.File("long.wav");
  test::WaveRecipe recipe;
  recipe.formatTag = formatTag;
  recipe.bitsPerSample = bitsPerSample;
  test::WriteFile(path, test::BuildWave(recipe));
  // The widest format used, 64-bit stereo, has 16-byte frames: 44100 * 16 * 1800 is 1,270,080,000,
  // which still fits the header's 32-bit sizes.
  const std::uint32_t data = 44100u * test::BlockAlignOf(recipe) * 1800;
  test::Bytes header = test::ReadFile(path);
  for (int k = 0; k < 4; ++k) {
    // Little-endian sizes: the RIFF size at byte 4 counts all but the first 8 bytes, hence 36 of
    // the 44 header bytes plus the data; the data chunk's size is at byte 40.
    header[4 + k] = static_cast<std::uint8_t>((data + 36) >> (8 * k));
    header[40 + k] = static_cast<std::uint8_t>(data >> (8 * k));
  }
  test::WriteFile(path, header);
  std::filesystem::resize_file(path, 44 + data);
  return path;
}

struct SampleFormat {
  const char* name;
  // Tag 1 is integer PCM and tag 3 is IEEE float.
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
  // The limit of one mebibyte leaves room for the header, some buffering and the counter's own
  // reads, against 317,520,000 bytes of samples in the smallest of these files.
  EXPECT_LT(BytesReadByThisProcess() - before, 1 << 20);
}

INSTANTIATE_TEST_SUITE_P(SoundFileTest, SoundFileOpening,
                         testing::Values(SampleFormat{"pcm16", 1, 16}, SampleFormat{"float32", 3, 32},
                                         SampleFormat{"float64", 3, 64}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window checks its source, then the player opens it by name on the window's thread: a
// file replaced by a FIFO in between must be refused there too, not waited on for a writer.
TEST(SoundFileTest, WhatIsNotARegularFileIsRefusedAtOnce) {
  test::TempDir dir;
  const std::string fifo = dir.File("live.wav");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A FIFO, a directory and a character device that supplies zeros without end.
  for (const std::string& path : {fifo, dir.path().string(), std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    SoundFile file;
    // Starts as true, so the check below fails unless Open itself returned false.
    bool opened = true;
    EXPECT_TRUE(test::EndsWithoutAWriter(fifo, [&] { opened = file.Open(path); }));
    EXPECT_FALSE(opened);
    EXPECT_FALSE(file.error().empty());
  }
}

TEST(SoundFileTest, FloatSamplesPlayAtTheirLevelWithFullScaleAtOne) {
  const std::vector<float> samples{0.5f, -0.25f, 1.0f, -1.0f, 1.5f, -3.0f, 0.0f, 0.001f};
  // Each sample is multiplied by 32767 and rounded to nearest: 0.5 gives 16383.5 and so 16384,
  // -0.25 gives -8191.75 and so -8192, 0.001 gives 32.767 and so 33. Beyond full scale the value
  // clips, at the bottom to -32767 and not -32768.
  const std::vector<std::int16_t> expected{16384, -8192, 32767, -32767, 32767, -32767, 0, 33};
  test::WaveRecipe recipe;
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

// A source's sample layout: the format chunk's tag and width, an extensible header naming the
// tag instead, and a PEAK chunk claiming a level far below the samples'.
struct SourceLayout {
  const char* name;
  std::uint16_t formatTag;
  std::uint16_t bitsPerSample;
  bool extensible;
  bool peakChunk;
};

// One 16-bit level in the layout's own sample format, little-endian.
void PutLevel(test::Bytes& out, const SourceLayout& layout, std::int16_t level) {
  // Copies the value as it lies in memory, so the result is little-endian when the host is.
  const auto putBytes = [&out](const void* value, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(value);
    out.insert(out.end(), bytes, bytes + size);
  };
  if (layout.formatTag == 3 && layout.bitsPerSample == 32) {
    // Dividing by 32767 undoes the scaling expected on reading, so the same level comes back after
    // rounding.
    const float sample = level / 32767.0f;
    putBytes(&sample, sizeof sample);
  } else if (layout.formatTag == 3) {
    const double sample = level / 32767.0;
    putBytes(&sample, sizeof sample);
  } else if (layout.bitsPerSample == 8) {
    // Eight-bit WAVE samples are unsigned around 128: 16384 becomes 64 + 128 = 192 and -256
    // becomes 127. The low byte of the level is lost here.
    out.push_back(static_cast<std::uint8_t>((level >> 8) + 128));
  } else {
    // Moves the level to the top of the wider sample: 256 in 24 bits becomes 65536, stored as 00
    // 00 01. Multiplying instead of shifting keeps negative levels well defined, and even -32768
    // times 65536 fits in 32 bits.
    const std::int32_t sample = std::int32_t{level} * (1 << (layout.bitsPerSample - 16));
    putBytes(&sample, layout.bitsPerSample / 8);
  }
}

test::Bytes BuildSource(const SourceLayout& layout, std::uint16_t channels, const test::Bytes& data) {
  test::WaveRecipe recipe;
  recipe.formatTag = layout.extensible ? 0xFFFE : layout.formatTag;
  recipe.channels = channels;
  recipe.bitsPerSample = layout.bitsPerSample;
  recipe.data = data;
  if (layout.extensible) {
    // An extensible format chunk is 40 bytes: 16 basic ones, the two-byte extension size, and the
    // 22 bytes of extension that are filled in below.
    recipe.fmtSize = 40;
    recipe.cbSize = 22;
  }
  if (layout.peakChunk) {
    test::Bytes peak;
    test::PutLe32(peak, 1);  // version
    test::PutLe32(peak, 0);  // time stamp
    for (std::uint16_t channel = 0; channel < channels; ++channel) {
      // The levels test goes up to about 0.99 of full scale, so a reader that scaled by this
      // claimed peak would play far from the expected levels.
      test::PutLe32(peak, 0x3C23D70A);  // 0.01f
      test::PutLe32(peak, 0);
    }
    recipe.chunksBeforeData.push_back({"PEAK", peak});
  }
  test::Bytes wave = test::BuildWave(recipe);
  if (layout.extensible) {
    // Valid bits, no speaker mask, then the subformat: the tag in the base GUID.
    const std::uint8_t tail[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    test::Bytes extension;
    test::PutLe16(extension, layout.bitsPerSample);
    test::PutLe32(extension, 0);
    test::PutLe16(extension, layout.formatTag);
    extension.insert(extension.end(), std::begin(tail), std::end(tail));
    // The format chunk's body starts at byte 20; 16 basic bytes and the extension size put the
    // extension at 38. Its 2 + 4 + 2 + 14 = 22 bytes end at 60, exactly where the 40-byte body
    // ends.
    std::copy(extension.begin(), extension.end(), wave.begin() + 38);
  }
  return wave;
}

class SoundFileLevels : public testing::TestWithParam<SourceLayout> {};

// Every layout plays the same 16-bit levels in every channel of mono and multichannel sources;
// a request beyond the end reads what is there.
TEST_P(SoundFileLevels, PlayAsTheSixteenBitLevelsTheyHold) {
  // Multiples of 256, so that the 8-bit layout can hold them without loss; 32512 is 127 * 256.
  const std::vector<std::int16_t> levels{0, 16384, -16384, 256, -256, 32512, -32512};
  for (const std::uint16_t channels : {1, 2, 3, 6, 8}) {
    std::vector<std::int16_t> expected;
    test::Bytes data;
    for (std::size_t frame = 0; frame < levels.size(); ++frame) {
      for (std::size_t channel = 0; channel < channels; ++channel) {
        // Shifts the sequence by one level per channel, so neighbouring channels differ within a
        // frame and a swap or mix of them shows.
        expected.push_back(levels[(frame + channel) % levels.size()]);
        PutLevel(data, GetParam(), expected.back());
      }
    }
    test::TempDir dir;
    const std::string path = dir.File("levels.wav");
    test::WriteFile(path, BuildSource(GetParam(), channels, data));

    SoundFile file;
    ASSERT_TRUE(file.Open(path)) << file.error();
    ASSERT_EQ(file.channels(), channels);
    // Twice the room, filled with a value that is not among the levels. The read asks for 14
    // frames and must report the 7 there are.
    std::vector<std::int16_t> read(expected.size() * 2, 1);
    ASSERT_EQ(file.ReadFrames(read.data(), 2 * static_cast<std::int64_t>(levels.size())),
              static_cast<std::int64_t>(levels.size()));
    read.resize(expected.size());
    EXPECT_EQ(read, expected) << channels << " channels";
  }
}

INSTANTIATE_TEST_SUITE_P(SoundFileTest, SoundFileLevels,
                         testing::Values(SourceLayout{"pcm8", 1, 8, false, false},
                                         SourceLayout{"pcm16", 1, 16, false, false},
                                         SourceLayout{"pcm24", 1, 24, false, false},
                                         SourceLayout{"pcm32", 1, 32, false, false},
                                         SourceLayout{"pcm24Extensible", 1, 24, true, false},
                                         SourceLayout{"float32", 3, 32, false, false},
                                         SourceLayout{"float64", 3, 64, false, false},
                                         SourceLayout{"float32Extensible", 3, 32, true, false},
                                         SourceLayout{"float64Extensible", 3, 64, true, false},
                                         SourceLayout{"float32Peak", 3, 32, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Samples no level stands for: not-a-number is silence, infinities and huge values clip, the
// tiniest round to silence; in both float widths.
TEST(SoundFileTest, FloatSamplesWithoutALevelPlayAsSilenceOrClip) {
  struct Case {
    const char* name;
    double sample;
    std::int16_t expected;
  };
  const Case cases[] = {
      {"nan", std::numeric_limits<double>::quiet_NaN(), 0},
      {"negative nan", -std::numeric_limits<double>::quiet_NaN(), 0},
      {"infinity", std::numeric_limits<double>::infinity(), 32767},
      {"minus infinity", -std::numeric_limits<double>::infinity(), -32767},
      {"largest float", std::numeric_limits<float>::max(), 32767},
      {"lowest float", std::numeric_limits<float>::lowest(), -32767},
      {"denormal", std::numeric_limits<float>::denorm_min(), 0},
      {"negative denormal", -std::numeric_limits<float>::denorm_min(), 0},
      {"minus zero", -0.0, 0},
  };
  for (const std::uint16_t bits : {32, 64}) {
    test::WaveRecipe recipe;
    recipe.formatTag = 3;
    recipe.channels = 1;
    recipe.bitsPerSample = bits;
    for (const Case& one : cases) {
      // The finite extremes are float limits, so they survive this narrowing and the same table
      // serves both widths.
      const float narrow = static_cast<float>(one.sample);
      const auto* bytes = bits == 32 ? reinterpret_cast<const std::uint8_t*>(&narrow)
                                     : reinterpret_cast<const std::uint8_t*>(&one.sample);
      recipe.data.insert(recipe.data.end(), bytes, bytes + bits / 8);
    }
    test::TempDir dir;
    const std::string path = dir.File("odd.wav");
    test::WriteFile(path, test::BuildWave(recipe));

    SoundFile file;
    ASSERT_TRUE(file.Open(path));
    for (const Case& one : cases) {
      // Starts at 1, so that a sample expected as silence has to be written as zero.
      std::int16_t read = 1;
      // One frame per call, in the order written: each read must go on where the last one stopped.
      ASSERT_EQ(file.ReadFrames(&read, 1), 1);
      EXPECT_EQ(read, one.expected) << one.name << ", " << bits << "-bit";
    }
  }
}

// A float source cut short, mid-frame or before the size its header gives, plays the whole
// frames it holds and nothing after them.
TEST(SoundFileTest, AFloatSourceCutShortPlaysItsWholeFrames) {
  const SourceLayout float32{"float32", 3, 32, false, false};
  struct Case {
    const char* name;
    std::size_t keptBytes;
  };
  constexpr std::uint16_t kChannels = 3;
  constexpr std::size_t kFrameBytes = kChannels * sizeof(float);
  // A frame is 12 bytes, so 53 bytes hold four frames and five bytes of a fifth, which must not be
  // played; 48 bytes end exactly on a frame.
  for (const Case& cut : {Case{"mid-frame", 4 * kFrameBytes + 5}, Case{"on a frame", 4 * kFrameBytes}}) {
    test::Bytes data;
    for (int sample = 0; sample < 10 * kChannels; ++sample) PutLevel(data, float32, 16384);
    test::Bytes wave = BuildSource(float32, kChannels, data);
    // The size without the data is the header's, so this keeps the header and cuts only samples.
    wave.resize(wave.size() - data.size() + cut.keptBytes);  // the header still claims ten frames
    test::TempDir dir;
    const std::string path = dir.File("cut.wav");
    test::WriteFile(path, wave);

    SoundFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_EQ(file.frames(), 4) << cut.name;
    std::vector<std::int16_t> read(10 * kChannels, 1);
    EXPECT_EQ(file.ReadFrames(read.data(), 0), 0) << cut.name;
    ASSERT_EQ(file.ReadFrames(read.data(), 10), 4) << cut.name;
    EXPECT_EQ(std::count(read.begin(), read.begin() + 4 * kChannels, 16384), 4 * kChannels) << cut.name;
    // Of the 30 samples in the buffer 12 were read. The other 18 must still be 1, which shows that
    // nothing was written past the frames returned.
    EXPECT_EQ(std::count(read.begin() + 4 * kChannels, read.end(), 1), 6 * kChannels) << cut.name;
    EXPECT_EQ(file.ReadFrames(read.data(), 10), 0) << cut.name;
  }
}

TEST_F(PlayerTest, ASeekWhilePausedStaysPausedAndResumeGoesOnFromThere) {
  player.Play();
  Advance(300);
  player.Pause();
  player.Seek(7000);
  EXPECT_EQ(player.Mode(), PlayerMode::Paused);
  // The clock moves but the pause holds, now at the sought position; the later 7250 is 7000 plus
  // the 250 ms after resuming.
  Advance(1000);
  EXPECT_EQ(player.Position(), 7000);
  player.TogglePause();
  EXPECT_EQ(player.Mode(), PlayerMode::Playing);
  Advance(250);
  EXPECT_EQ(player.Position(), 7250);
  // Stopped, a seek stays stopped.
  player.Stop();
  player.Seek(100);
  EXPECT_EQ(player.Mode(), PlayerMode::Stopped);
}

// A heard play is carried forward past its last measurement as far as the device has been given
// frames, never further, however long the measurements stop; a later measurement replaces it,
// earlier or later.
TEST(PlayTimeline, AnEstimateStopsWhereTheDevicesFramesEndAndTheNextReplacesIt) {
  PlayTimeline timeline;
  timeline.Begin(1, 1000, 60000);
  // Heard at frame 5000 at one second, running, with the device given frames up to 5070. At 1000
  // frames a second, 10 ms later gives 5010, 70 ms later just reaches 5070, and a whole second
  // later still gives 5070.
  timeline.Measure(5000, 1'000'000, true, 5070);
  EXPECT_EQ(timeline.FramesAt(1'010'000), 5010);
  EXPECT_EQ(timeline.FramesAt(1'070'000), 5070);
  EXPECT_EQ(timeline.FramesAt(2'000'000), 5070);
  timeline.Measure(5120, 2'000'000, true, 5200);
  EXPECT_EQ(timeline.FramesAt(2'000'000), 5120);
  // A measurement taken as not running, and 20 frames behind the last: it replaces the estimate
  // even though that goes back. Nothing is carried forward from it, so a second later it is still
  // 5100, and it is not settled until Settle is called.
  timeline.Measure(5100, 2'001'000, false);
  EXPECT_EQ(timeline.FramesAt(3'000'000), 5100);
  EXPECT_FALSE(timeline.ProgressAt(3'000'000).settled);
  timeline.Settle();
  EXPECT_TRUE(timeline.ProgressAt(3'000'000).settled);
  // A silent play is its own clock: it runs on without measurements and settles when held.
  timeline.SetSilent(true);
  timeline.Run(3'000'000);
  // 5100 plus two seconds at 1000 frames a second, with no device limit to stop at.
  EXPECT_EQ(timeline.FramesAt(5'000'000), 7100);
  timeline.Hold(5'000'000);
  EXPECT_TRUE(timeline.ProgressAt(5'000'000).settled);
}

// An output whose reports the test writes.
class ScriptedOutput : public PlaybackOutput {
 public:
  void Start(std::uint64_t play, std::shared_ptr<SoundFile>, std::int64_t, std::int64_t) override {
    // The report carries the number of the play just started, so the player can tell it from an
    // earlier play's.
    progress = {play, 0, false, false};
  }
  void Pause() override {}
  void Resume() override {}
  void Stop() override {}
  PlayProgress Progress() const override { return progress; }
  PlayProgress progress;
};

TEST(PlayerPause, TakesTheOutputsSettledPositionOverItsGuess) {
  // Serves only to supply the file; the player under test is the separate one on the scripted
  // output.
  test::PlayerFixture files;
  ScriptedOutput output;
  Player player(output, nullptr);
  player.SetFileName(files.path);
  player.Open();
  player.Seek(1000);
  player.Play();
  output.progress.frames = 2000;  // the guess: two seconds heard
  player.Pause();
  // The output counts frames from the start of the play, so the position is 1000 + 2000.
  EXPECT_EQ(player.Position(), 3000);
  output.progress.frames = 1940;  // the server: the sound stopped earlier
  EXPECT_EQ(player.Position(), 3000) << "not settled yet";
  output.progress.settled = true;
  // Settled, the output's lower count replaces the guess: 1000 + 1940.
  EXPECT_EQ(player.Position(), 2940);
  player.Seek(500);
  // The output still reports its settled 1940 frames, but they belong to the pause before the seek
  // and must not move the new position.
  EXPECT_EQ(player.Position(), 500);
}

}  // namespace
}  // namespace k7
