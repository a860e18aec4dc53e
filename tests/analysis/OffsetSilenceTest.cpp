// A source sitting off zero (vinyl and tape transfers often carry a DC offset) is cut where its
// clean copy is: sox's dcshift of a copy made without dither moves every sample by the same
// amount, so the cuts of both must be the same, to the frame.
#include <gtest/gtest.h>

#include <string>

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

class OffsetSilence : public testing::TestWithParam<OffsetCase> {
 protected:
  void SetUp() override {
    if (const auto missing = test::MissingTool({"sox"})) GTEST_SKIP() << *missing << " is not installed";
  }
  test::TempDir dir;
};

// Three tones in digital silence (or in hiss), the middle one quiet (-30 dB, under a 5 %
// offset), in stereo.
TEST_P(OffsetSilence, AnOffsetCopyIsCutAsItsCleanCopy) {
  const OffsetCase& c = GetParam();
  const std::string clean = dir.File("clean.wav");
  const std::string shifted = dir.File("shifted.wav");
  const std::string tone = "-r 44100 -c 2 -b " + std::to_string(c.bits) + " ";
  ASSERT_EQ(Sh("sox -D -n " + tone + Quote(dir.File("a.wav")) + " synth 1.5 sine 440 vol 0.5 pad 0.8 2").status, 0);
  ASSERT_EQ(Sh("sox -D -n " + tone + Quote(dir.File("b.wav")) + " synth 1.5 sine 660 vol 0.03 pad 0 2").status, 0);
  ASSERT_EQ(Sh("sox -D -n " + tone + Quote(dir.File("c.wav")) + " synth 1.2 sine 330 vol 0.3 pad 0 1.5").status, 0);
  const std::string tones = c.hiss ? dir.File("tones.wav") : clean;
  ASSERT_EQ(Sh("sox -D " + Quote(dir.File("a.wav")) + " " + Quote(dir.File("b.wav")) + " " + Quote(dir.File("c.wav")) +
               " " + Quote(tones)).status, 0);
  if (c.hiss) {
    // -R: the same noise every run.
    ASSERT_EQ(Sh("sox -R -D -n " + tone + Quote(dir.File("hiss.wav")) + " synth 9.8 pinknoise vol 0.002").status, 0);
    ASSERT_EQ(Sh("sox -D -m -v 1 " + Quote(tones) + " -v 1 " + Quote(dir.File("hiss.wav")) + " " + Quote(clean)).status, 0);
  }
  ASSERT_EQ(Sh("sox -D " + Quote(clean) + " " + Quote(shifted) + " dcshift " + c.shift).status, 0);

  const SilenceScanResult cleanScan = ScanForSilence(clean, SilenceParameters{});
  const SilenceScanResult shiftedScan = ScanForSilence(shifted, SilenceParameters{});
  ASSERT_EQ(cleanScan.Status, SilenceScanStatus::Done);
  ASSERT_EQ(shiftedScan.Status, SilenceScanStatus::Done);
  ASSERT_EQ(cleanScan.Report.Segments.size(), 3u);  // the quiet tone too
  ASSERT_EQ(shiftedScan.Report.Segments.size(), cleanScan.Report.Segments.size());
  for (std::size_t i = 0; i < cleanScan.Report.Segments.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shiftedScan.Report.Segments[i].Sound, cleanScan.Report.Segments[i].Sound);
    EXPECT_EQ(shiftedScan.Report.Segments[i].Segment, cleanScan.Report.Segments[i].Segment);
  }
  // Over hiss the offset is found to within the noise's own mean, which moves the floor a little.
  EXPECT_NEAR(shiftedScan.Report.ThresholdDb, cleanScan.Report.ThresholdDb, c.hiss ? 0.3 : 0.0);
}

INSTANTIATE_TEST_SUITE_P(Offsets, OffsetSilence,
                         testing::Values(OffsetCase{16, "0.05"}, OffsetCase{16, "-0.05"}, OffsetCase{16, "0.02"},
                                         OffsetCase{16, "-0.02"}, OffsetCase{24, "0.05"}, OffsetCase{24, "-0.02"},
                                         OffsetCase{8, "0.05"}, OffsetCase{8, "-0.05"}, OffsetCase{16, "0.02", true},
                                         OffsetCase{16, "-0.05", true}, OffsetCase{24, "0.02", true}),
                         [](const auto& info) { return Name(info.param); });

}  // namespace
}  // namespace k7
