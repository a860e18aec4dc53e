// The reader and its ring, without a sound server: frames arrive whole and in order across the
// ring's wrap, the silence a late reader leaves is mapped out of the play, and a reader held up
// by the disk holds up neither a new play nor the destructor.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "analysis/SummaryJob.h"
#include "media/FrameRing.h"
#include "media/OutputHangs.h"
#include "media/ReadAhead.h"
#include "media/SlowDisk.h"
#include "media/SoundFile.h"
#include "media/SoundTrace.h"
#include "media/StreamGaps.h"

namespace k7 {
namespace {

using namespace std::chrono_literals;

// Takes every frame of `ring` until the play is wholly taken, in pieces of varying size.
std::vector<std::int16_t> TakeAll(FrameRing& ring) {
  std::vector<std::int16_t> all;
  // Sizes asked for below run from 1 to 4999 and then start again at 1 (4999 % 4999 + 1), so room
  // for 5000 frames is enough for the largest piece.
  std::vector<std::int16_t> piece(static_cast<std::size_t>(5000 * ring.channels()));
  for (std::int64_t size = 1;; size = size % 4999 + 1) {
    // Read before taking: once the play is finished no frame follows, so a ring empty after the
    // take has given everything. An empty ring without it only means that the writer is behind.
    const bool finished = ring.finished();
    const std::int64_t got = ring.Take(piece.data(), size);
    all.insert(all.end(), piece.begin(), piece.begin() + got * ring.channels());
    if (finished && ring.Available() == 0) return all;
    if (got == 0) std::this_thread::yield();
  }
}

TEST(FrameRingTest, FramesCrossTheWrapWholeAndInOrder) {
  constexpr std::int64_t kFrames = 20000;
  // Blocks grow from 1 to 7 frames and start over, so they meet the ring's end at changing places:
  // the fourth starts at frame 6 and runs to frame 9, over the end of a ring of 7.
  FrameRing ring(2, 7);
  std::thread writer([&] {
    std::vector<std::int16_t> block;
    for (std::int64_t next = 0, size = 1; next < kFrames; size = size % 7 + 1) {
      // The last block is cut to what is left: 714 rounds of 28 frames make 19992, blocks of 1, 2
      // and 3 follow, and the next, of 4, has only 2 frames to write.
      const std::int64_t frames = std::min(size, kFrames - next);
      block.clear();
      for (std::int64_t i = next; i < next + frames; ++i) {
        const auto [left, right] = test::TracedFrame(static_cast<std::int32_t>(i));
        block.insert(block.end(), {left, right});
      }
      if (!ring.AwaitSpace(frames)) break;
      ring.Push(block.data(), frames);
      next += frames;
    }
    // Without this TakeAll would spin for ever on an empty ring.
    ring.Finish();
  });
  // Taken before the join: the writer waits for space that only this thread makes, so joining
  // first would never return.
  const std::vector<std::int32_t> indices = test::TracedIndices(TakeAll(ring));
  writer.join();
  ASSERT_EQ(indices.size(), static_cast<std::size_t>(kFrames));
  for (std::int64_t i = 0; i < kFrames; ++i) ASSERT_EQ(indices[static_cast<std::size_t>(i)], i);
}

TEST(FrameRingTest, AbandoningWakesTheWriterAndTheFillWaiter) {
  FrameRing ring(1, 4);
  const std::int16_t frames[4] = {1, 2, 3, 4};
  // Fills the ring, so that the writer below has no space to find, and leaves the waiter one frame
  // short of the five it asks for.
  ring.Push(frames, 4);
  std::thread writer([&] { EXPECT_FALSE(ring.AwaitSpace(1)); });
  // The deadline is far off so that the abandoning, not the clock, ends the wait. Either thread
  // may also begin its wait after the ring is abandoned, and must get false then too.
  std::thread waiter([&] { EXPECT_FALSE(ring.AwaitFill(5, std::chrono::steady_clock::now() + 1h)); });
  ring.Abandon();
  writer.join();
  waiter.join();
}

struct GapCase {
  const char* name;
  // Places are counted in the stream, earlier silence included: with gaps {100, 50} and {300, 10},
  // stream frame 305 is 5 frames into the second, and 305 - 50 - 5 = 250 frames of the play came
  // before it.
  std::vector<std::pair<std::int64_t, std::int64_t>> gaps;  // where, how many silent frames
  std::int64_t streamFrames;
  std::int64_t playFrames;
  bool silent;  // the stream's frame `streamFrames` is silence
};

class StreamGapsTest : public testing::TestWithParam<GapCase> {};

TEST_P(StreamGapsTest, MapsTheStreamToThePlay) {
  StreamGaps gaps;
  for (const auto& [at, frames] : GetParam().gaps) gaps.Add(at, frames);
  EXPECT_EQ(gaps.PlayFrames(GetParam().streamFrames), GetParam().playFrames);
  EXPECT_EQ(gaps.IsSilent(GetParam().streamFrames), GetParam().silent);
}

// A gap holds its first frame but not the one after its last: {100, 50} is silent at 100 and no
// longer at 150. Inside it the play stands still at 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, StreamGapsTest,
    testing::Values(GapCase{"none", {}, 500, 500, false},
                    GapCase{"beforeAGap", {{100, 50}}, 100, 100, true},
                    GapCase{"insideAGap", {{100, 50}}, 120, 100, true},
                    GapCase{"justAfterAGap", {{100, 50}}, 150, 100, false},
                    GapCase{"afterTwoGaps", {{100, 50}, {300, 10}}, 400, 340, false},
                    GapCase{"insideTheSecondGap", {{100, 50}, {300, 10}}, 305, 250, true},
                    GapCase{"silenceOnSilence", {{100, 50}, {150, 30}}, 170, 100, true},
                    GapCase{"atTheStart", {{0, 20}}, 20, 0, false}),
    [](const testing::TestParamInfo<GapCase>& info) { return std::string(info.param.name); });

class ReadAheadTest : public testing::Test {
 protected:
  // Each call writes the same file, so a test that needs a second source while the first may still
  // be read gives it another name.
  std::shared_ptr<SoundFile> Open(const test::WaveRecipe& recipe) {
    test::WriteFile(dir.File("source.wav"), test::BuildWave(recipe));
    auto file = std::make_shared<SoundFile>();
    EXPECT_TRUE(file->Open(dir.File("source.wav"))) << file->error();
    return file;
  }
  // The first two channels carry the frame's own index, which lets a test tell lost, repeated or
  // reordered frames. The others hold a constant, and `channels` must be at least 2, as two
  // samples are written regardless.
  static test::WaveRecipe Traced(std::int32_t frames, std::uint16_t channels) {
    test::WaveRecipe recipe;
    recipe.channels = channels;
    for (std::int32_t i = 0; i < frames; ++i) {
      const auto [left, right] = test::TracedFrame(i);
      test::PutLe16(recipe.data, static_cast<std::uint16_t>(left));
      test::PutLe16(recipe.data, static_cast<std::uint16_t>(right));
      for (int channel = 2; channel < channels; ++channel) test::PutLe16(recipe.data, 7);
    }
    return recipe;
  }

  test::TempDir dir;
};

TEST_F(ReadAheadTest, ARangeLongerThanTheRingArrivesWhole) {
  ReadAhead reader;
  const std::shared_ptr<FrameRing> ring = reader.Begin(Open(Traced(5 * 44100, 2)), 1000, 4 * 44100);
  // Makes sure that the range can't fit at once, so the reader has to wait for space and go on.
  ASSERT_LT(ring->capacity(), 4 * 44100 - 1000);
  const std::vector<std::int32_t> indices = test::TracedIndices(TakeAll(*ring));
  ASSERT_EQ(indices.size(), static_cast<std::size_t>(4 * 44100 - 1000));
  for (std::size_t i = 0; i < indices.size(); ++i) ASSERT_EQ(indices[i], static_cast<std::int32_t>(1000 + i));
}

TEST_F(ReadAheadTest, ASourceWithMoreChannelsThanAStreamPlaysItsFirstTwo) {
  ReadAhead reader;
  const std::shared_ptr<FrameRing> ring = reader.Begin(Open(Traced(10000, 34)), 0, 10000);
  ASSERT_EQ(ring->channels(), 2);
  const std::vector<std::int32_t> indices = test::TracedIndices(TakeAll(*ring));
  ASSERT_EQ(indices.size(), 10000u);
  EXPECT_EQ(indices.front(), 0);
  EXPECT_EQ(indices.back(), 9999);
}

TEST_F(ReadAheadTest, PastTheEndOfTheFileTheRangeIsSilence) {
  ReadAhead reader;
  // The range ends before its second number: of the 3000 frames from 9000 to 11999 the file has
  // 1000, that is 2000 samples, and the other 2000 frames must be zeros.
  const std::shared_ptr<FrameRing> ring = reader.Begin(Open(Traced(10000, 2)), 9000, 12000);
  const std::vector<std::int16_t> samples = TakeAll(*ring);
  ASSERT_EQ(samples.size(), 3000u * 2);
  EXPECT_EQ(test::TracedIndices(samples).size(), 1000u);
  EXPECT_EQ(std::count(samples.begin() + 2000, samples.end(), 0), 2000 * 2);
}

TEST_F(ReadAheadTest, AReaderHeldByTheDiskHoldsUpNeitherANewPlayNorTheDestructor) {
  const std::shared_ptr<test::SlowDisk> disk = test::SlowDisk::Make();
  const std::shared_ptr<SoundFile> file = Open(Traced(44100, 2));
  {
    ReadAhead reader(disk->Hook());
    // Set before the play begins, so that the reader is stopped at its very first block.
    disk->HoldFrom(0);
    const std::shared_ptr<FrameRing> first = reader.Begin(file, 0, 44100);
    // Without this wait the second play could begin before the first reader reached the disk, and
    // nothing would be tested.
    disk->AwaitHolding();
    const std::shared_ptr<FrameRing> second = reader.Begin(file, 100, 200);
    EXPECT_TRUE(first->abandoned());
    EXPECT_FALSE(second->abandoned());
  }
  // The reader, left to end on its own, does so once the disk lets it go.
  EXPECT_TRUE(disk->holding());
  // The hook keeps a share of the disk, so the count below falls to one only when the reader has
  // dropped its own.
  disk->LetGo();
  while (disk.use_count() > 1) std::this_thread::sleep_for(1ms);
}

// A play given up while its reader hangs on its disk (a close, another source opened) no longer
// goes first: the picture of the next source, read meanwhile, fills in.
TEST_F(ReadAheadTest, AReaderLeftToAHungDiskHoldsBackNoPictureOnceItsPlayIsGivenUp) {
  const std::shared_ptr<test::SlowDisk> disk = test::SlowDisk::Make();
  {
    ReadAhead reader(disk->Hook());
    disk->HoldFrom(0);
    reader.Begin(Open(Traced(44100, 2)), 0, 44100);
    disk->AwaitHolding();
  }
  constexpr std::int32_t kFrames = 20000;
  test::WriteFile(dir.File("next.wav"), test::BuildWave(Traced(kFrames, 2)));
  const PcmLayout layout{2, 2, 4, false};
  const auto dataStart = static_cast<std::int64_t>(test::BuildWaveHeader(test::WaveRecipe{}, 0).size());
  WaveSummary summary(layout, kFrames);
  std::atomic<bool> cancel{false};
  auto picture = std::async(std::launch::async, [&] {
    return SummariseSource({dir.File("next.wav"), dataStart, kFrames, layout}, summary, &cancel);
  });
  // Polled without blocking, so a picture that never comes fails the test instead of hanging it.
  const bool filled = test::AwaitCondition([&] { return picture.wait_for(0s) == std::future_status::ready; });
  // Both come before the result is asked for, as get() blocks until the picture's thread ends,
  // even one still stuck behind the reader.
  cancel = true;
  disk->LetGo();
  EXPECT_TRUE(filled) << "the picture waited for the hung reader";
  EXPECT_EQ(picture.get(), ScanResult::Done);
  while (disk.use_count() > 1) std::this_thread::sleep_for(1ms);
}

}  // namespace
}  // namespace k7
