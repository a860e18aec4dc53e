#include <gtest/gtest.h>

#include <thread>

#include "core/AtomicOutputFile.h"
#include "core/ParallelFor.h"
#include "join/GeneratedBlocks.h"
#include "support/FakeProgress.h"
#include "support/Gate.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

constexpr std::size_t kBlock = 64;

// Each block's bytes tell the frame index it starts at; a block, one frame, advances the index by 3.
void Generate(std::uint8_t* buffer, std::size_t bytes, std::int64_t& index) {
  for (std::size_t at = 0; at < bytes; at += kBlock) {
    for (std::size_t i = 0; i < kBlock; ++i) buffer[at + i] = static_cast<std::uint8_t>(index + static_cast<std::int64_t>(i));
    index += 3;
  }
}

test::Bytes BlockByBlock(std::uint64_t blocks, std::int64_t index) {
  test::Bytes bytes(blocks * kBlock);
  for (std::uint64_t b = 0; b < blocks; ++b) Generate(bytes.data() + b * kBlock, kBlock, index);
  return bytes;
}

struct GeneratedCase {
  std::uint64_t blocks;
  std::int64_t stopAfterBlocks;  // 0: no stop
};

class WriteGeneratedTest : public testing::TestWithParam<GeneratedCase> {};

TEST_P(WriteGeneratedTest, WritesWhatOneCallPerBlockMakesAndStopsAfterTheBlockInHand) {
  const GeneratedCase c = GetParam();
  test::TempDir dir;
  test::FakeProgress progress;
  if (c.stopAfterBlocks > 0) progress.stopAfter = c.stopAfterBlocks * static_cast<std::int64_t>(kBlock);
  std::int64_t index = 7;
  std::vector<std::uint8_t> last(kBlock, 0xEE);
  const std::uint64_t written = c.stopAfterBlocks > 0 ? static_cast<std::uint64_t>(c.stopAfterBlocks) : c.blocks;
  {
    AtomicOutputFile output(dir.File("out"), {});
    EXPECT_EQ(WriteGenerated(output, c.blocks, kBlock, {kBlock, 3}, Generate, index, last, &progress),
              c.stopAfterBlocks == 0);
    ASSERT_EQ(output.Commit(), AtomicOutputFile::CommitResult::Done);
  }
  const test::Bytes expected = BlockByBlock(written, 7);
  EXPECT_EQ(test::ReadFile(dir.File("out")), expected);
  EXPECT_EQ(index, 7 + 3 * static_cast<std::int64_t>(written));
  EXPECT_EQ(progress.done, static_cast<std::int64_t>(written * kBlock));
  // At a stop too, the block in hand is the last one written.
  const test::Bytes lastExpected = written == 0 ? test::Bytes(kBlock, 0xEE)
                                                : test::Bytes(expected.end() - kBlock, expected.end());
  EXPECT_EQ(last, lastExpected);
}

INSTANTIATE_TEST_SUITE_P(GeneratedBlocks, WriteGeneratedTest,
                         testing::Values(GeneratedCase{0, 0}, GeneratedCase{1, 0}, GeneratedCase{4, 0},
                                         GeneratedCase{5, 0}, GeneratedCase{13, 0}, GeneratedCase{13, 6},
                                         GeneratedCase{13, 1}));

struct RunsCase {
  bool poolTaken;  // another thread's ParallelFor holds the workers for the whole write
  std::uint64_t stopAfterBlocks;  // 0: no stop
};

// Frames far smaller than a block are made in runs apart, on several threads; the bytes are
// those of one call per block, also where a block is no whole number of runs. With the workers
// held by another thread's ParallelFor for the whole write (a file's peaks meanwhile), the
// writing thread makes every run itself; a stop while the workers make the next piece ends
// the write after the block in hand.
class RunsOfFramesTest : public testing::TestWithParam<RunsCase> {};

TEST_P(RunsOfFramesTest, MakeWhatWholeBlocksMake) {
  const RunsCase c = GetParam();
  constexpr std::size_t kFrameBytes = 4;
  constexpr std::size_t kBigBlock = 40004;
  const auto frames = [](std::uint8_t* buffer, std::size_t bytes, std::int64_t& index) {
    for (std::size_t at = 0; at < bytes; at += kFrameBytes, ++index) {
      for (std::size_t i = 0; i < kFrameBytes; ++i) {
        buffer[at + i] = static_cast<std::uint8_t>(index * 7 + static_cast<std::int64_t>(i));
      }
    }
  };
  constexpr std::uint64_t kBlocks = 9;
  const std::uint64_t written = c.stopAfterBlocks > 0 ? c.stopAfterBlocks : kBlocks;
  test::Bytes expected(written * kBigBlock);
  std::int64_t expectedIndex = 5;
  for (std::uint64_t b = 0; b < written; ++b) frames(expected.data() + b * kBigBlock, kBigBlock, expectedIndex);
  test::TempDir dir;
  test::FakeProgress progress;
  if (c.stopAfterBlocks > 0) progress.stopAfter = static_cast<std::int64_t>(c.stopAfterBlocks * kBigBlock);
  std::int64_t index = 5;
  std::vector<std::uint8_t> last(kBigBlock);
  // The other user's calls wait until the write is over: a write that waited for the workers
  // would never end.
  test::Gate writeOver;
  std::thread otherUser;
  if (c.poolTaken) {
    otherUser = std::thread([&] { ParallelFor(64, [&](std::size_t) { writeOver.Hold(); }); });
    writeOver.WaitForArrivals();
  }
  {
    AtomicOutputFile output(dir.File("out"), {});
    EXPECT_EQ(WriteGenerated(output, kBlocks, kBigBlock, {kFrameBytes, 1}, frames, index, last, &progress),
              c.stopAfterBlocks == 0);
    writeOver.Open();
    if (otherUser.joinable()) otherUser.join();
    ASSERT_EQ(output.Commit(), AtomicOutputFile::CommitResult::Done);
  }
  EXPECT_EQ(test::ReadFile(dir.File("out")), expected);
  EXPECT_EQ(index, expectedIndex);
  EXPECT_EQ(last, test::Bytes(expected.end() - kBigBlock, expected.end()));
}

INSTANTIATE_TEST_SUITE_P(WriteGenerated, RunsOfFramesTest,
                         testing::Values(RunsCase{false, 0}, RunsCase{true, 0}, RunsCase{false, 1},
                                         RunsCase{false, 3}, RunsCase{true, 4}));

}  // namespace
}  // namespace k7
