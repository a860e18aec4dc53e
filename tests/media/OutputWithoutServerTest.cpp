// The sound output with no sound server to play to: its play is a clock, and a command takes
// effect at the moment it was given, however late the output's thread comes to it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>

#include "media/OutputHangs.h"
#include "media/PulseOutput.h"
#include "media/SoundFile.h"
#include "media/SoundTrace.h"

namespace k7 {
namespace {

constexpr std::int64_t kRate = 44100;

// Advanced by the test; read by the output's thread.
class SteppedClock : public Clock {
 public:
  std::int64_t NowMicros() const override { return now_.load(); }
  void AdvanceMs(std::int64_t ms) { now_.fetch_add(ms * 1000); }

 private:
  std::atomic<std::int64_t> now_{1'000'000};
};

TEST(PulseOutputWithoutAServer, APauseAndAResumeTakeEffectWhenGiven) {
  setenv("PULSE_SERVER", "unix:/nonexistent/k7-no-server", 1);
  test::TempDir dir;
  test::WriteTracedSource(dir.File("source.wav"), 10 * kRate);
  auto file = std::make_shared<SoundFile>();
  ASSERT_TRUE(file->Open(dir.File("source.wav")));
  SteppedClock clock;
  PulseOutput output(clock);
  output.Start(1, file, 0, file->frames());
  ASSERT_TRUE(test::AwaitCondition([&] {
    clock.AdvanceMs(1);
    return output.Progress().frames > 0;
  })) << "the play never ran";

  // The clock moves on at once, before the output's thread can have taken the command.
  const std::int64_t pausedAt = output.Progress().frames;
  output.Pause();
  clock.AdvanceMs(300);
  ASSERT_TRUE(test::AwaitCondition([&] { return output.Progress().settled; }));
  EXPECT_EQ(output.Progress().frames, pausedAt) << "the pause held where the output came to it";

  output.Resume();
  clock.AdvanceMs(100);
  ASSERT_TRUE(test::AwaitCondition([&] { return !output.Progress().settled; }));
  EXPECT_EQ(output.Progress().frames, pausedAt + kRate / 10) << "the play went on from where the output came to it";
  unsetenv("PULSE_SERVER");
}

}  // namespace
}  // namespace k7
