// Real speech, made at test time by the speech synthesiser espeak-ng (a Debian package the
// set-up installs): four sentences with two-second pauses split into four segments.
#include <gtest/gtest.h>

#include <cstdlib>

#include "analysis/SilenceScan.h"
#include "core/Timing.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

constexpr const char* kSentences =
    "<speak>The first sentence is about the weather today.<break time=\"2s\"/>"
    "A second one follows after a pause.<break time=\"2s\"/>"
    "And here is the third sentence, which is a little longer than the others.<break time=\"2s\"/>"
    "Thank you very much for listening to all of this.</speak>";
constexpr int kSentenceCount = 4;
constexpr std::int32_t kPauseMs = 2000;
constexpr std::int32_t kPauseToleranceMs = 150;  // the synthesiser ends a sentence with a short fade

TEST(SpeechSilence, SentencesBecomeSegments) {
  test::TempDir dir;
  const std::string path = dir.File("speech.wav");
  const std::string command = "espeak-ng -m -w '" + path + "' '" + kSentences + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << "espeak-ng is needed: scripts/setup.sh installs it";

  const SilenceScanResult result = ScanForSilence(path, SilenceParameters{});
  ASSERT_EQ(result.Status, SilenceScanStatus::Done);
  const auto& segments = result.Report.Segments;
  ASSERT_EQ(static_cast<int>(segments.size()), kSentenceCount);
  EXPECT_TRUE(result.Report.Dropped.empty());
  for (int i = 0; i + 1 < kSentenceCount; ++i) {
    const std::int64_t pause = segments[i + 1].Sound.Start - segments[i].Sound.End;
    EXPECT_GE(FrameToMsDown(pause, result.SampleRate), kPauseMs - kPauseToleranceMs) << i;
    EXPECT_LE(segments[i].Segment.End, segments[i + 1].Segment.Start) << i;
  }
}

}  // namespace
}  // namespace k7
