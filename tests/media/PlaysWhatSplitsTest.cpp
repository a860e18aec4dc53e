// What the player plays of a source is what a split of it writes, frame for frame: the player
// decodes the bytes at the data offset the window's header reader found, for every sample format
// that reader takes, in files the audio tools write.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/FileHandle.h"
#include "core/NullToolkit.h"
#include "core/WaveHeader.h"
#include "media/SoundFile.h"
#include "split/SegmentWriter.h"
#include "support/Shell.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

struct ToolFile {
  const char* name;
  const char* tool;
  // Writes OUT; a second and a half of two tones, or as many as the channels.
  std::string command;
  bool isFloat;
};

// A sample at 16 bits as a listener hears it: an integer's top two bytes (8-bit data is unsigned,
// centred on 128), a float with ±1.0 as ±32767, clipped.
std::int16_t Heard(const std::uint8_t* bytes, int width, bool isFloat) {
  if (isFloat) {
    double value = 0;
    if (width == 4) {
      float single = 0;
      std::memcpy(&single, bytes, 4);
      value = single;
    } else {
      std::memcpy(&value, bytes, 8);
    }
    return static_cast<std::int16_t>(std::lrint(std::fmax(-1.0, std::fmin(1.0, value)) * 32767.0));
  }
  if (width == 1) return static_cast<std::int16_t>((bytes[0] - 128) * 256);
  return static_cast<std::int16_t>(bytes[width - 2] | bytes[width - 1] << 8);
}

// The header and where its samples start, as the window's open reads them.
struct Parsed {
  WaveHeader header;
  std::int64_t dataStart = 0;
};

Parsed Parse(const std::string& path) {
  Parsed parsed;
  FileHandle file = FileHandle::OpenRegularForReading(path);
  NullToolkit quiet;
  EXPECT_TRUE(ParseWaveHeader(file, parsed.header, quiet)) << path;
  parsed.dataStart = file.Tell();
  return parsed;
}

// Splits `range` of `source` and plays the same range: every sample the player gives the sound
// server is the split's, as a listener hears it.
void ExpectTheSegmentPlaysAsItSplits(const std::string& source, SegmentRange range, bool isFloat,
                                     const test::TempDir& dir) {
  Parsed parsed = Parse(source);
  {
    FileHandle file = FileHandle::OpenRegularForReading(source);
    NullToolkit quiet;
    ASSERT_EQ(WriteSegment(range, dir.File("cut.wav"), file, {}, {parsed.header, parsed.dataStart}, quiet), 0);
  }
  const Parsed cut = Parse(dir.File("cut.wav"));
  const test::Bytes written = test::ReadFile(dir.File("cut.wav"));
  const std::vector<std::uint8_t> data(written.begin() + cut.dataStart, written.end());
  const int align = parsed.header.BlockAlign;
  const int width = align / parsed.header.Channels;
  ASSERT_GT(data.size(), 0u);

  SoundFile played;
  ASSERT_TRUE(played.Open(source, parsed.dataStart, parsed.header)) << played.error();
  ASSERT_EQ(played.channels(), parsed.header.Channels);
  const std::int64_t frames = static_cast<std::int64_t>(data.size()) / align;
  const std::int64_t first = MsToByteOffset(range.StartMs, parsed.header.SampleRate, parsed.header.BlockAlign) / align;
  ASSERT_TRUE(played.SeekFrame(first));
  std::vector<std::int16_t> samples(static_cast<std::size_t>((frames + 1) * played.channels()));
  ASSERT_EQ(played.ReadFrames(samples.data(), frames), frames);
  for (std::int64_t frame = 0; frame < frames; ++frame) {
    for (int channel = 0; channel < played.channels(); ++channel) {
      const std::size_t at = static_cast<std::size_t>(frame * align + channel * width);
      const std::int16_t sample = samples[static_cast<std::size_t>(frame * played.channels() + channel)];
      ASSERT_EQ(sample, Heard(&data[at], width, isFloat)) << "frame " << frame << ", channel " << channel;
    }
  }
}

class PlaysWhatSplitsTest : public testing::TestWithParam<ToolFile> {};

TEST_P(PlaysWhatSplitsTest, EveryFrameOfASegmentPlaysAsTheSplitWritesIt) {
  const ToolFile& c = GetParam();
  if (!test::Have(c.tool)) GTEST_SKIP() << c.tool << " is not installed";
  test::TempDir dir;
  const std::string source = dir.File("source.wav");
  std::string command = c.command;
  command.replace(command.find("OUT"), 3, test::Quote(source));
  ASSERT_EQ(test::Sh(command).status, 0) << command;
  ExpectTheSegmentPlaysAsItSplits(source, {250, 1100}, c.isFloat, dir);
}

// Waves the header reader takes that libsndfile refuses: chunks before the fmt chunk (the data
// among them, an odd one), an RF64 file without its ds64. The window opened them, and then the
// player refused them; they play as they split.
TEST(PlaysWhatSplitsCorpusTest, WavesWithChunksOutOfTheCommonOrderPlayAsTheySplit) {
  for (const char* name : {"data-before-fmt.wav", "junk-before-fmt.wav", "rf64-without-ds64.wav"}) {
    SCOPED_TRACE(name);
    test::TempDir dir;
    ExpectTheSegmentPlaysAsItSplits(std::string(KOLBRANE7_CORPUS) + "/" + name, {2, 20}, false, dir);
  }
}

const std::string kSox = "sox -n ";
const std::string kTones = " OUT synth 1.5 sine 440 sine 660";
const std::string kFfmpeg = "ffmpeg -v error -y -f lavfi -i 'sine=f=440:d=1.5' ";
const std::string kTwoTones = kFfmpeg + "-f lavfi -i 'sine=f=660:d=1.5' -filter_complex amerge=inputs=2 ";

INSTANTIATE_TEST_SUITE_P(
    Media, PlaysWhatSplitsTest,
    testing::Values(
        ToolFile{"unsigned8", "sox", kSox + "-r 44100 -c 2 -b 8 -e unsigned-integer" + kTones, false},
        ToolFile{"signed16", "sox", kSox + "-r 44100 -c 2 -b 16 -e signed-integer" + kTones, false},
        ToolFile{"signed24Extensible", "sox", kSox + "-r 48000 -c 2 -b 24 -e signed-integer" + kTones, false},
        ToolFile{"signed32Extensible", "sox", kSox + "-r 44100 -c 2 -b 32 -e signed-integer" + kTones, false},
        ToolFile{"float32", "sox", kSox + "-r 44100 -c 2 -b 32 -e floating-point" + kTones + " gain -n -1", true},
        ToolFile{"float64", "sox", kSox + "-r 22050 -c 2 -b 64 -e floating-point" + kTones + " gain -3", true},
        ToolFile{"sixChannels", "sox", kSox + "-r 44100 -c 6 -b 16 -e signed-integer OUT synth 1.5 sine 440", false},
        ToolFile{"signed16WithAListChunk", "ffmpeg", kTwoTones + "-c:a pcm_s16le OUT", false},
        ToolFile{"signed24Rf64", "ffmpeg", kTwoTones + "-c:a pcm_s24le -rf64 always OUT", false},
        ToolFile{"float32FiveChannels", "ffmpeg", kFfmpeg + "-ac 5 -c:a pcm_f32le OUT", true}),
    [](const testing::TestParamInfo<ToolFile>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k7
