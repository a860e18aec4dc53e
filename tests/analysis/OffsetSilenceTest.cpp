// A source sitting off zero (vinyl and tape transfers often carry a DC offset) is cut where its
// clean copy is: sox's dcshift of a copy made without dither moves every sample by the same
// amount, so the cuts of both must be the same, to the frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/SilenceScan.h"
#include "support/Shell.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using test::Quote;
using test::Sh;

struct OffsetCase {
  int bits;
  const char* shift;  // sox dcshift's amount, of full scale
  bool hiss = false;  // pink noise at -54 dB under it all, as a transfer's floor
};

std::string Name(const OffsetCase& c) {
  std::string shift = c.shift;
  for (char& ch : shift) ch = ch == '-' ? 'm' : ch == '.' ? '_' : ch;
  return std::to_string(c.bits) + "bit_" + shift + (c.hiss ? "_hiss" : "");
}

void PrintTo(const OffsetCase& c, std::ostream* out) { *out << Name(c); }

class OffsetSources : public testing::Test {
 protected:
  void SetUp() override {
    if (const auto missing = test::MissingTool({"sox"})) GTEST_SKIP() << *missing << " is not installed";
  }
  // Three tones in digital silence (or in hiss), the middle one quiet (-30 dB, under a 5 %
  // offset), in stereo, as clean.wav.
  std::string MakeClean(int bits, bool hiss);
  test::TempDir dir;
};

std::string OffsetSources::MakeClean(int bits, bool hiss) {
  const std::string clean = dir.File("clean.wav");
  const std::string tone = "-r 44100 -c 2 -b " + std::to_string(bits) + " ";
  EXPECT_EQ(Sh("sox -D -n " + tone + Quote(dir.File("a.wav")) + " synth 1.5 sine 440 vol 0.5 pad 0.8 2").status, 0);
  EXPECT_EQ(Sh("sox -D -n " + tone + Quote(dir.File("b.wav")) + " synth 1.5 sine 660 vol 0.03 pad 0 2").status, 0);
  EXPECT_EQ(Sh("sox -D -n " + tone + Quote(dir.File("c.wav")) + " synth 1.2 sine 330 vol 0.3 pad 0 1.5").status, 0);
  const std::string tones = hiss ? dir.File("tones.wav") : clean;
  EXPECT_EQ(Sh("sox -D " + Quote(dir.File("a.wav")) + " " + Quote(dir.File("b.wav")) + " " + Quote(dir.File("c.wav")) +
               " " + Quote(tones)).status, 0);
  if (hiss) {
    // -R: the same noise every run.
    EXPECT_EQ(Sh("sox -R -D -n " + tone + Quote(dir.File("hiss.wav")) + " synth 9.8 pinknoise vol 0.002").status, 0);
    EXPECT_EQ(Sh("sox -D -m -v 1 " + Quote(tones) + " -v 1 " + Quote(dir.File("hiss.wav")) + " " + Quote(clean)).status, 0);
  }
  return clean;
}

void ExpectSameCuts(const std::string& path, const std::string& reference, double thresholdNear) {
  const SilenceScanResult scan = ScanForSilence(path, SilenceParameters{});
  const SilenceScanResult referenceScan = ScanForSilence(reference, SilenceParameters{});
  ASSERT_EQ(scan.Status, SilenceScanStatus::Done);
  ASSERT_EQ(referenceScan.Status, SilenceScanStatus::Done);
  ASSERT_EQ(scan.Report.Segments.size(), referenceScan.Report.Segments.size());
  for (std::size_t i = 0; i < referenceScan.Report.Segments.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(scan.Report.Segments[i].Sound, referenceScan.Report.Segments[i].Sound);
    EXPECT_EQ(scan.Report.Segments[i].Segment, referenceScan.Report.Segments[i].Segment);
  }
  EXPECT_NEAR(scan.Report.ThresholdDb, referenceScan.Report.ThresholdDb, thresholdNear);
}

class OffsetSilence : public OffsetSources, public testing::WithParamInterface<OffsetCase> {};

TEST_P(OffsetSilence, AnOffsetCopyIsCutAsItsCleanCopy) {
  const OffsetCase& c = GetParam();
  const std::string clean = MakeClean(c.bits, c.hiss);
  ASSERT_FALSE(HasFailure());
  const std::string shifted = dir.File("shifted.wav");
  ASSERT_EQ(Sh("sox -D " + Quote(clean) + " " + Quote(shifted) + " dcshift " + c.shift).status, 0);
  ASSERT_EQ(ScanForSilence(clean, SilenceParameters{}).Report.Segments.size(), 3u);  // the quiet tone too
  // Over hiss the offset is found to within the noise's own mean, which moves the floor a little.
  ExpectSameCuts(shifted, clean, c.hiss ? 0.3 : 0.0);
}

INSTANTIATE_TEST_SUITE_P(Offsets, OffsetSilence,
                         testing::Values(OffsetCase{16, "0.05"}, OffsetCase{16, "-0.05"}, OffsetCase{16, "0.02"},
                                         OffsetCase{16, "-0.02"}, OffsetCase{24, "0.05"}, OffsetCase{24, "-0.02"},
                                         OffsetCase{8, "0.05"}, OffsetCase{8, "-0.05"}, OffsetCase{16, "0.02", true},
                                         OffsetCase{16, "-0.05", true}, OffsetCase{24, "0.02", true}),
                         [](const auto& info) { return Name(info.param); });

// Transfers joined into one file: a side off zero and a clean one in either order, and a
// converter's idle noise (sox's dither of digital silence, about 1 LSB) before a side off zero,
// each cut as the same pieces all clean are.
struct JoinedCase {
  const char* name;
  std::vector<const char*> pieces;     // of idle.wav, side.wav (clean) and shifted.wav (off zero)
  std::vector<const char*> reference;  // the same with side.wav for shifted.wav
};

void PrintTo(const JoinedCase& c, std::ostream* out) { *out << c.name; }

class JoinedTransfers : public OffsetSources, public testing::WithParamInterface<JoinedCase> {};

TEST_P(JoinedTransfers, AreCutAsTheirCleanCopies) {
  const JoinedCase& c = GetParam();
  MakeClean(16, true);
  ASSERT_FALSE(HasFailure());
  // The hiss's length: a transfer has no digital silence of its own.
  ASSERT_EQ(Sh("sox -D " + Quote(dir.File("clean.wav")) + " " + Quote(dir.File("side.wav")) + " trim 0 9.8").status, 0);
  ASSERT_EQ(Sh("sox -D " + Quote(dir.File("side.wav")) + " " + Quote(dir.File("shifted.wav")) + " dcshift 0.05").status, 0);
  ASSERT_EQ(Sh("sox -R -n -r 44100 -c 2 -b 16 " + Quote(dir.File("idle.wav")) + " trim 0 0.5").status, 0);
  const auto join = [&](const std::vector<const char*>& pieces, const std::string& out) {
    std::string command = "sox -D";
    for (const char* piece : pieces) command += " " + Quote(dir.File(piece));
    return Sh(command + " " + Quote(dir.File(out))).status;
  };
  ASSERT_EQ(join(c.pieces, "joined.wav"), 0);
  ASSERT_EQ(join(c.reference, "reference.wav"), 0);
  ExpectSameCuts(dir.File("joined.wav"), dir.File("reference.wav"), 0.3);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, JoinedTransfers,
    testing::Values(JoinedCase{"OffThenClean", {"shifted.wav", "side.wav"}, {"side.wav", "side.wav"}},
                    JoinedCase{"CleanThenOff", {"side.wav", "shifted.wav"}, {"side.wav", "side.wav"}},
                    JoinedCase{"IdleThenOff", {"idle.wav", "shifted.wav"}, {"idle.wav", "side.wav"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A layer under the clean copy: an offset that drifts over the recording, as a slow ramp (half a
// period of a sawtooth: from -4 % to 0, and from 0 to +4 %), is followed and cut as the clean
// copy; a turntable's rumble (12 Hz at -40 dB, whose quiet blocks lie on both sides of zero)
// off zero is cut as the same rumble at zero.
struct LayerCase {
  const char* name;
  const char* layer;      // sox synth's arguments for 10.5 s
  const char* reference;  // the same for the reference's layer, or none: the clean copy itself
};

void PrintTo(const LayerCase& c, std::ostream* out) { *out << c.name; }

class LayeredOffset : public OffsetSources, public testing::WithParamInterface<LayerCase> {
 protected:
  std::string Layered(const std::string& clean, const char* layer, const std::string& name) {
    const std::string wave = dir.File(name + "-layer.wav");
    const std::string layered = dir.File(name + ".wav");
    EXPECT_EQ(Sh("sox -D -n -r 44100 -c 2 -b 16 " + Quote(wave) + " synth 10.5 " + layer).status, 0);
    EXPECT_EQ(Sh("sox -D -m -v 1 " + Quote(clean) + " -v 1 " + Quote(wave) + " " + Quote(layered)).status, 0);
    return layered;
  }
};

TEST_P(LayeredOffset, IsCutAsTheReference) {
  const LayerCase& c = GetParam();
  const std::string clean = MakeClean(16, true);
  const std::string layered = Layered(clean, c.layer, "layered");
  const std::string reference = c.reference != nullptr ? Layered(clean, c.reference, "reference") : clean;
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(ScanForSilence(reference, SilenceParameters{}).Report.Segments.size(), 3u);
  ExpectSameCuts(layered, reference, 0.3);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, LayeredOffset,
    testing::Values(LayerCase{"FallingRamp", "sawtooth 0.0476 vol 0.04", nullptr},
                    LayerCase{"RisingRamp", "sawtooth 0.0476 vol 0.04 dcshift 0.04", nullptr},
                    LayerCase{"RumbleOffZero", "sine 12 vol 0.01 dcshift 0.03", "sine 12 vol 0.01"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k7
