// Silence detection with its defaults on recordings as users bring them: speech under pink noise
// and mains hum, music-like sides under tape hiss and record crackle, a lecture in room tone, and
// a clean digital source. Every file is made here, its tracks and gaps known.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

#include "analysis/SilenceScan.h"
#include "core/Timing.h"
#include "support/RecordingMaterial.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using test::Material;

constexpr std::uint32_t kRate = 22050;
constexpr std::int64_t kSpeechEdgeMs = 50;
constexpr double kCoveredShare = 0.8;  // of each track, held by the segments

// Four spoken tracks: a short title, then chapters of two sentences with a short pause inside.
const std::vector<std::string> kSpokenTracks = {
    "Chapter one.",
    "<speak>The first chapter is about the weather today.<break time=\"600ms\"/>"
    "It will be sunny in the afternoon.</speak>",
    "<speak>A second chapter follows after a pause.<break time=\"500ms\"/>"
    "Then there is a little more to say.</speak>",
    "<speak>And here is the last one, which is a little longer than the others.<break time=\"700ms\"/>"
    "Thank you very much for listening to all of this.</speak>"};
const std::vector<std::int64_t> kSpeechGapsMs = {2000, 2500, 3000};

struct Found {
  std::vector<FrameSpan> sounds;    // in milliseconds
  std::vector<FrameSpan> segments;  // in milliseconds
};

Found Detect(const Material& material, const SilenceParameters& parameters, const std::string& path) {
  material.WriteWave(path);
  const SilenceScanResult result = ScanForSilence(path, parameters);
  EXPECT_EQ(result.Status, SilenceScanStatus::Done);
  Found found;
  for (const ProposedSegment& proposal : result.Report.Segments) {
    found.sounds.push_back({FrameToMsDown(proposal.Sound.Start, kRate), FrameToMsUp(proposal.Sound.End, kRate)});
    found.segments.push_back({FrameToMsDown(proposal.Segment.Start, kRate), FrameToMsUp(proposal.Segment.End, kRate)});
  }
  std::printf("  threshold %.1f dB, floor %.1f dB, %zu segments for %zu tracks, %lld clicks ignored\n",
              result.Report.ThresholdDb, result.Report.FloorDb.value_or(0), found.sounds.size(),
              material.tracks.size(), static_cast<long long>(result.Report.ClicksIgnored));
  return found;
}

// Every gap between tracks cut, no track lost, at most `falseCuts` cuts inside tracks.
void ExpectTracksFound(const Material& material, const Found& found, std::size_t falseCuts) {
  const auto& tracks = material.tracks;
  for (std::size_t k = 0; k + 1 < tracks.size(); ++k) {
    for (const FrameSpan& sound : found.sounds) {
      EXPECT_FALSE(sound.Start < tracks[k].endMs && sound.End > tracks[k + 1].startMs)
          << "the gap after track " << k << " is not cut";
    }
  }
  for (std::size_t k = 0; k < tracks.size(); ++k) {
    std::int64_t covered = 0;
    for (const FrameSpan& segment : found.segments) {
      covered += std::max<std::int64_t>(0, std::min(segment.End, tracks[k].endMs) -
                                                   std::max(segment.Start, tracks[k].startMs));
    }
    EXPECT_GE(static_cast<double>(covered), kCoveredShare * static_cast<double>(tracks[k].endMs - tracks[k].startMs))
        << "track " << k << " is lost";
  }
  EXPECT_GE(found.sounds.size(), tracks.size());
  EXPECT_LE(found.sounds.size(), tracks.size() + falseCuts);
}

// The largest distance from a track's true start or end to the nearest sound's, printed.
std::int64_t WorstEdgeMiss(const Material& material, const Found& found) {
  std::int64_t worst = 0;
  for (const Material::Track& track : material.tracks) {
    std::int64_t startMiss = std::numeric_limits<std::int64_t>::max();
    std::int64_t endMiss = std::numeric_limits<std::int64_t>::max();
    for (const FrameSpan& sound : found.sounds) {
      startMiss = std::min(startMiss, std::abs(sound.Start - track.startMs));
      endMiss = std::min(endMiss, std::abs(sound.End - track.endMs));
    }
    worst = std::max({worst, startMiss, endMiss});
  }
  std::printf("  edges within %lld ms of the truth\n", static_cast<long long>(worst));
  return worst;
}

class RecordingSilence : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test::TempDir;
    spoken_ = new std::vector<std::vector<double>>;
    for (const std::string& text : kSpokenTracks) {
      spoken_->push_back(test::Speech(*dir_, text, kRate));
    }
  }
  static void TearDownTestSuite() {
    delete spoken_;
    delete dir_;
    spoken_ = nullptr;
    dir_ = nullptr;
  }

  void SetUp() override {
    for (const auto& speech : *spoken_) {
      ASSERT_FALSE(speech.empty()) << "espeak-ng and sox are needed: scripts/setup.sh installs them";
    }
  }

  // The spoken tracks with a second of silence before and after and the gaps between.
  static Material SpeechSide() {
    Material material;
    material.AppendSilence(1000);
    for (std::size_t k = 0; k < spoken_->size(); ++k) {
      if (k > 0) material.AppendSilence(kSpeechGapsMs[k - 1]);
      material.AppendTrack((*spoken_)[k]);
    }
    material.AppendSilence(1000);
    return material;
  }

  // Four music-like tracks with gaps of 2, 3 and 4 s, stereo.
  static Material MusicSide() {
    Material material;
    material.channels = 2;
    material.AppendSilence(500);
    const std::vector<double> seconds = {6.0, 5.0, 7.0, 5.5};
    for (std::size_t k = 0; k < seconds.size(); ++k) {
      if (k > 0) material.AppendSilence(static_cast<std::int64_t>(1000 + 1000 * k));
      material.AppendTrack(test::MusicLikeTrack(*dir_, static_cast<std::uint32_t>(7 + k), seconds[k], 1500, kRate, 2));
    }
    material.AppendSilence(800);
    return material;
  }

  std::string Path(const std::string& name) const { return own_.File(name); }

  static test::TempDir* dir_;
  static std::vector<std::vector<double>>* spoken_;
  test::TempDir own_;
};

test::TempDir* RecordingSilence::dir_ = nullptr;
std::vector<std::vector<double>>* RecordingSilence::spoken_ = nullptr;

struct NoiseCase {
  const char* name;
  std::function<void(Material&)> add;
};

TEST_F(RecordingSilence, SpeechUnderNoiseAndHumWithDefaults) {
  for (const NoiseCase& noise :
       {NoiseCase{"pink noise at -55 dB", [](Material& m) { m.AddPinkNoise(-55, 11); }},
        NoiseCase{"pink noise at -40 dB", [](Material& m) { m.AddPinkNoise(-40, 12); }},
        NoiseCase{"50 Hz hum at -45 dB", [](Material& m) { m.AddHum(50, -45); }},
        NoiseCase{"hum and pink noise", [](Material& m) {
                    m.AddHum(50, -45);
                    m.AddPinkNoise(-55, 13);
                  }}}) {
    SCOPED_TRACE(noise.name);
    std::printf("speech under %s\n", noise.name);
    Material material = SpeechSide();
    noise.add(material);
    const Found found = Detect(material, SilenceParameters{}, Path("speech.wav"));
    ExpectTracksFound(material, found, 1);
    EXPECT_LE(WorstEdgeMiss(material, found), kSpeechEdgeMs);
  }
}

// The title of under a second is a track of its own, not dropped nor joined to its chapter.
TEST_F(RecordingSilence, ShortSpokenTitleSurvivesAsItsOwnSegment) {
  Material material = SpeechSide();
  material.AddPinkNoise(-55, 21);
  ASSERT_LT(material.tracks[0].endMs - material.tracks[0].startMs, 1000);
  const Found found = Detect(material, SilenceParameters{}, Path("title.wav"));
  ASSERT_EQ(found.sounds.size(), material.tracks.size());
  EXPECT_LE(std::abs(found.sounds[0].End - material.tracks[0].endMs), kSpeechEdgeMs);
}

TEST_F(RecordingSilence, MusicLikeSidesWithDefaultsAndWithTheTrackCount) {
  const Material side = MusicSide();
  for (const NoiseCase& noise :
       {NoiseCase{"tape hiss at -52 dB", [](Material& m) { m.AddWhiteNoise(-52, 31); }},
        NoiseCase{"record crackle", [](Material& m) {
                    m.AddPinkNoise(-60, 32);
                    m.AddCrackle(1.0, -8, 33);
                  }},
        NoiseCase{"a clean digital source", [](Material&) {}}}) {
    SCOPED_TRACE(noise.name);
    std::printf("music-like side, %s\n", noise.name);
    Material material = side;
    noise.add(material);
    const Found found = Detect(material, SilenceParameters{}, Path("side.wav"));
    ExpectTracksFound(material, found, 1);
    WorstEdgeMiss(material, found);  // fades sink into the noise: measured, not held to speech's 50 ms

    SilenceParameters byCount;
    byCount.Tracks = static_cast<std::int32_t>(material.tracks.size());
    const Found counted = Detect(material, byCount, Path("side.wav"));
    ExpectTracksFound(material, counted, 0);
    EXPECT_EQ(counted.sounds.size(), material.tracks.size());
  }
}

// No silence before or after the sound, only the gaps between two tracks, under loud noise.
TEST_F(RecordingSilence, SpeechWithAlmostNoSilence) {
  Material material;
  material.AppendTrack((*spoken_)[1]);
  material.AppendSilence(1700);
  material.AppendTrack((*spoken_)[2]);
  material.AddPinkNoise(-40, 51);
  const Found found = Detect(material, SilenceParameters{}, Path("tight.wav"));
  ExpectTracksFound(material, found, 0);
  EXPECT_LE(WorstEdgeMiss(material, found), kSpeechEdgeMs);
}

// Pauses of 0.3 to 3 s inside the topics, breaks of 6 to 10 s between them, in room tone: a
// minimum silence of 5 s finds the topics.
TEST_F(RecordingSilence, LectureTopicsWithALongerMinimumSilence) {
  const std::vector<std::string> topics = {
      "<speak>Good morning everyone.<break time=\"1200ms\"/>Today we talk about rivers.<break time=\"300ms\"/>"
      "They carry water to the sea.</speak>",
      "<speak>Now the second topic.<break time=\"3s\"/>Mountains are made of rock.<break time=\"2s\"/>"
      "Some of them are very old.</speak>",
      "<speak>Finally, a word on lakes.<break time=\"500ms\"/>That is all for today.</speak>"};
  Material material;
  material.AppendSilence(1500);
  const std::vector<std::int64_t> breaks = {6000, 10000};
  for (std::size_t k = 0; k < topics.size(); ++k) {
    if (k > 0) material.AppendSilence(breaks[k - 1]);
    const std::vector<double> speech = test::Speech(own_, topics[k], kRate);
    ASSERT_FALSE(speech.empty());
    material.AppendTrack(speech);
  }
  material.AppendSilence(2000);
  material.AddPinkNoise(-50, 41);

  std::printf("lecture in room tone\n");
  SilenceParameters parameters;
  parameters.MinSilenceMs = 5000;
  const Found found = Detect(material, parameters, Path("lecture.wav"));
  ExpectTracksFound(material, found, 0);
  EXPECT_LE(WorstEdgeMiss(material, found), kSpeechEdgeMs);
}

}  // namespace
}  // namespace k7
