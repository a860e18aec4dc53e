// Silence detection on transfers from records, tapes and halls, with its defaults and with the
// number of tracks given: a needle-drop pre-roll, a cassette leader, digital zeros before a side,
// dense crackle, drifting hiss, pianissimo in a hall, coughs and a page turn in the gaps, a
// voicemail over line noise, and a DJ mix that has no silence at all. Every file is made here
// (espeak-ng, sox's synth, seeded noise), its tracks and gaps known.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "analysis/SilenceProposals.h"
#include "analysis/SilenceScan.h"
#include "core/Timing.h"
#include "support/RecordingMaterial.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using test::Material;

constexpr std::uint32_t kRate = 22050;
constexpr double kHeldShare = 0.9;  // of each track, held by its segment

// Three music-like tracks of 5, 4 and 5 s with gaps of 2.5 and 3 s, after `leadMs` of silence.
void AppendMusicSide(const test::TempDir& dir, Material& material, std::int64_t leadMs, std::int64_t fadeOutMs,
                     std::uint32_t seed) {
  material.AppendSilence(leadMs);
  const std::vector<double> seconds = {5.0, 4.0, 5.0};
  const std::vector<std::int64_t> gapsMs = {2500, 3000};
  for (std::size_t k = 0; k < seconds.size(); ++k) {
    if (k > 0) material.AppendSilence(gapsMs[k - 1]);
    material.AppendTrack(test::MusicLikeTrack(dir, seed + static_cast<std::uint32_t>(k), seconds[k], fadeOutMs, kRate, 1));
  }
  material.AppendSilence(1500);
}

Material NeedleDrop(const test::TempDir& dir) {
  // Two seconds of the preamplifier alone, the needle's landing, then groove noise and crackle.
  Material material;
  material.AppendSilence(2000);
  material.AppendNoTrack(test::Synth(dir, "0.004 square 900 vol 0.3", kRate, 1));
  AppendMusicSide(dir, material, 1500, 1500, 101);
  material.AddWhiteNoise(-88, 102);
  material.AddPinkNoise(-50, 103, 2000);
  material.AddCrackle(2.0, -12, 104);
  return material;
}

Material CassetteLeader(const test::TempDir& dir) {
  // The leader tape passes the head for 1.5 s before the hiss of the coated tape begins.
  Material material;
  AppendMusicSide(dir, material, 3000, 1500, 111);
  material.AddWhiteNoise(-80, 112);
  material.AddWhiteNoise(-50, 113, 1500);
  return material;
}

Material ZerosBeforeTheSide(const test::TempDir& dir) {
  Material material;
  AppendMusicSide(dir, material, 1500, 1500, 121);
  material.AddWhiteNoise(-52, 122, 700);  // the first 700 ms stay digital zeros
  return material;
}

Material DenseCrackle(const test::TempDir& dir) {
  Material material;
  AppendMusicSide(dir, material, 1000, 1500, 131);
  material.AddPinkNoise(-60, 132);
  material.AddCrackle(20.0, -10, 133);
  return material;
}

Material DriftingHiss(const test::TempDir& dir) {
  // Tracks fading out into hiss that wanders 4 dB either side of -56 dB every 20 s.
  Material material;
  AppendMusicSide(dir, material, 1500, 2500, 141);
  material.AddDriftingHiss(-56, 4, 20000, 142);
  return material;
}

// A movement: a quiet opening, loud, pianissimo at -52 dBFS, loud again and a fade.
std::vector<double> Movement(const test::TempDir& dir, double root) {
  const std::string note = std::to_string(root);
  const std::string fifth = std::to_string(root * 1.5);
  std::vector<double> movement;
  for (const std::string& arguments : {"2.5 sine " + note + " vol 0.0035", "3 sine " + note + " tremolo 4 40 vol 0.35",
                                       "3.5 sine " + fifth + " vol 0.0035", "2.5 sine " + fifth + " tremolo 5 30 vol 0.3 fade q 0 2.5 1"}) {
    const std::vector<double> piece = test::Synth(dir, arguments, kRate, 1);
    movement.insert(movement.end(), piece.begin(), piece.end());
  }
  return movement;
}

Material PianissimoInAHall(const test::TempDir& dir) {
  Material material;
  material.AppendSilence(1500);
  const std::vector<double> roots = {196.0, 220.0, 262.0};
  for (std::size_t k = 0; k < roots.size(); ++k) {
    if (k > 0) material.AppendSilence(3000);
    material.AppendTrack(Movement(dir, roots[k]));
  }
  material.AppendSilence(1500);
  material.AddPinkNoise(-60, 151);
  return material;
}

Material CoughsAndAPageTurn(const test::TempDir& dir) {
  const std::vector<double> cough = test::Synth(dir, "0.45 pinknoise fade q 0.03 0.45 0.25 vol 0.03", kRate, 1);
  const std::vector<double> page = test::Synth(dir, "0.3 brownnoise fade q 0.02 0.3 0.15 vol 0.03", kRate, 1);
  Material material;
  material.AppendSilence(1000);
  material.AppendTrack(test::Speech(dir, "The first reading is about the river and the sea.", kRate));
  material.AppendSilence(2000);
  material.AppendNoTrack(cough);
  material.AppendSilence(2000);
  material.AppendTrack(test::Speech(dir, "The second reading tells of mountains made of rock.", kRate));
  material.AppendSilence(1500);
  material.AppendNoTrack(cough);
  material.AppendSilence(2300);
  material.AppendNoTrack(page);
  material.AppendSilence(1500);
  material.AppendTrack(test::Speech(dir, "And the last one is about the lakes of the north.", kRate));
  material.AppendSilence(1000);
  material.AddPinkNoise(-58, 161);
  return material;
}

Material Voicemail(const test::TempDir& dir) {
  Material material;
  material.AppendSilence(800);
  const std::vector<std::string> messages = {"Hello, this is Anna calling about the meeting.",
                                             "Please call me back before five.", "The number is two three four.",
                                             "Thank you, goodbye."};
  const std::vector<std::int64_t> gapsMs = {1000, 1300, 1700};
  for (std::size_t k = 0; k < messages.size(); ++k) {
    if (k > 0) material.AppendSilence(gapsMs[k - 1]);
    material.AppendTrack(test::Speech(dir, messages[k], kRate));
  }
  material.AppendSilence(800);
  material.AddWhiteNoise(-48, 171);
  material.AddHum(60, -52);
  return material;
}

Material DjMix(const test::TempDir& dir) {
  // Four pieces run into each other through dips of 380 ms: one track, no silence.
  Material material;
  for (std::uint32_t k = 0; k < 4; ++k) {
    if (k > 0) material.AppendTrack(test::Synth(dir, "0.38 sine 110 vol 0.03", kRate, 1), true);
    material.AppendTrack(test::MusicLikeTrack(dir, 181 + k, 5.0, 200, kRate, 1), k > 0);
  }
  material.AddPinkNoise(-62, 185);
  return material;
}

// A mono side transferred into the first of `channels` channels, hiss on all of them: a
// tape deck's left channel, a multitrack's single microphone.
Material OneChannelOf(const test::TempDir& dir, int channels) {
  Material mono;
  mono.AppendSilence(1000);
  mono.AppendTrack(test::Synth(dir, "6 pluck C3 pluck E4 pluck G4 tremolo 5 40 fade 0.1 6 0.5 vol 0.5", kRate, 1));
  mono.AppendSilence(2500);
  mono.AppendTrack(test::Synth(dir, "5 pluck D3 pluck E4 pluck G4 tremolo 5 40 fade 0.1 5 0.5 vol 0.5", kRate, 1));
  mono.AppendSilence(1000);
  Material material;
  material.channels = channels;
  material.tracks = mono.tracks;
  material.samples.assign(mono.samples.size() * static_cast<std::size_t>(channels), 0.0);
  for (std::size_t i = 0; i < mono.samples.size(); ++i) material.samples[i * static_cast<std::size_t>(channels)] = mono.samples[i];
  material.AddWhiteNoise(-70, 192);
  return material;
}

struct TransferCase {
  const char* name;
  std::function<Material(const test::TempDir&)> make;
};

const TransferCase kCases[] = {{"needle-drop pre-roll", NeedleDrop},
                               {"cassette leader", CassetteLeader},
                               {"zeros before the side", ZerosBeforeTheSide},
                               {"dense crackle", DenseCrackle},
                               {"drifting hiss", DriftingHiss},
                               {"pianissimo in a hall", PianissimoInAHall},
                               {"coughs and a page turn", CoughsAndAPageTurn},
                               {"voicemail", Voicemail},
                               {"DJ mix", DjMix},
                               {"one channel of one", [](const test::TempDir& dir) { return OneChannelOf(dir, 1); }},
                               {"one channel of two", [](const test::TempDir& dir) { return OneChannelOf(dir, 2); }},
                               {"one channel of six", [](const test::TempDir& dir) { return OneChannelOf(dir, 6); }}};

std::int64_t Overlap(const FrameSpan& segment, const Material::Track& track) {
  return std::max<std::int64_t>(0, std::min(segment.End, track.endMs) - std::max(segment.Start, track.startMs));
}

// One segment per track, each holding its own track and no part of another; a recording of one
// track is said to have no cut.
void ExpectEachTrackItsSegment(const Material& material, const SilenceParameters& parameters,
                               const SilenceReport& report) {
  const std::string summary = SummaryLine(parameters, report, kRate);
  std::printf("  threshold %.1f dB, floor %.1f dB: %s\n", report.ThresholdDb, report.FloorDb.value_or(0),
              summary.c_str());
  if (material.tracks.size() == 1) {
    EXPECT_EQ(summary.rfind("no cut found", 0), 0u) << summary;
    return;
  }
  ASSERT_EQ(report.Segments.size(), material.tracks.size()) << summary;
  for (std::size_t k = 0; k < material.tracks.size(); ++k) {
    const FrameSpan segment{FrameToMsDown(report.Segments[k].Segment.Start, kRate),
                            FrameToMsUp(report.Segments[k].Segment.End, kRate)};
    const Material::Track& track = material.tracks[k];
    EXPECT_GE(static_cast<double>(Overlap(segment, track)), kHeldShare * static_cast<double>(track.endMs - track.startMs))
        << "track " << k << " is not held by its segment " << segment.Start << " - " << segment.End;
    for (std::size_t other = 0; other < material.tracks.size(); ++other) {
      if (other != k) {
        EXPECT_EQ(Overlap(segment, material.tracks[other]), 0) << "segment " << k << " holds track " << other;
      }
    }
  }
}

TEST(TransferSilence, EveryGapIsCutAndNothingElseWithTheDefaultsAndTheTrackCount) {
  test::TempDir dir;
  ASSERT_FALSE(test::Speech(dir, "test", kRate).empty()) << "espeak-ng and sox are needed: scripts/setup.sh installs them";
  for (const TransferCase& c : kCases) {
    SCOPED_TRACE(c.name);
    std::printf("%s\n", c.name);
    const Material material = c.make(dir);
    const std::string path = dir.File("transfer.wav");
    material.WriteWave(path);
    SilenceParameters byCount;
    byCount.Tracks = material.tracks.size() == 1 ? 4 : static_cast<std::int32_t>(material.tracks.size());
    for (const SilenceParameters& parameters : {SilenceParameters{}, byCount}) {
      const SilenceScanResult result = ScanForSilence(path, parameters);
      ASSERT_EQ(result.Status, SilenceScanStatus::Done);
      ExpectEachTrackItsSegment(material, parameters, result.Report);
    }
  }
}

}  // namespace
}  // namespace k7
