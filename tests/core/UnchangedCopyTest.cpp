// The unchanged copy from one offset to another: by the kernel where the two lie at the same
// place within a page, through an aligned buffer where they do not; the bytes are the same.
#include <gtest/gtest.h>

#include <string>

#include "core/AtomicOutputFile.h"
#include "core/FileHandle.h"
#include "core/SourceHoles.h"
#include "core/SpliceCopy.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

constexpr std::int64_t kMiB = 1 << 20;
constexpr std::int64_t kSourceBytes = 3 * kMiB + 4099;

struct CopyCase {
  const char* name;
  std::int64_t from;    // in the source
  std::int64_t to;      // in the output, after as many bytes of header
  std::int64_t length;  // past the source's end, the rest as zeros
};

class UnchangedCopy : public testing::TestWithParam<CopyCase> {};

TEST_P(UnchangedCopy, CopiesExactlyTheRangeAndZerosPastTheSourcesEnd) {
  const CopyCase& c = GetParam();
  test::TempDir dir;
  const test::Bytes source = test::CountingData(kSourceBytes);
  test::WriteFile(dir.File("source"), source);
  FileHandle input = FileHandle::OpenRegularForReading(dir.File("source"));
  ASSERT_TRUE(input.valid());
  {
    AtomicOutputFile output(dir.File("output"), {});
    ASSERT_TRUE(output.valid());
    const test::Bytes header(static_cast<std::size_t>(c.to), 0xAB);
    output.Write(header.data(), header.size());
    input.Seek(c.from, SEEK_SET);
    SourceHoles holes(input);
    EXPECT_EQ(CopyUnchanged(holes, output, c.length), c.length);
    EXPECT_EQ(input.Tell(), std::min(c.from + c.length, kSourceBytes));
    EXPECT_EQ(output.handle().Tell(), c.to + c.length);
    ASSERT_EQ(output.Commit(), AtomicOutputFile::CommitResult::Done);
  }
  test::Bytes expected(static_cast<std::size_t>(c.to), 0xAB);
  const std::int64_t present = std::max<std::int64_t>(0, std::min(c.length, kSourceBytes - c.from));
  expected.insert(expected.end(), source.begin() + c.from, source.begin() + c.from + present);
  expected.resize(static_cast<std::size_t>(c.to + c.length), 0);
  EXPECT_EQ(test::ReadFile(dir.File("output")), expected);
}

INSTANTIATE_TEST_SUITE_P(
    SpliceCopy, UnchangedCopy,
    testing::Values(CopyCase{"SamePlaceInPage", 4140, 44, 2 * kMiB + 6},
                    CopyCase{"HeaderBeforeDataFromPageStart", 0, 44, kMiB + 4096},
                    CopyCase{"MisalignedOverSeveralBuffers", 44 + 176400, 44, 3 * kMiB},
                    CopyCase{"MisalignedShorterThanTheHeadPiece", 4000, 44, 10},
                    CopyCase{"AlignedSourceMisalignedOutput", 8192, 46, kMiB + 2},
                    CopyCase{"MisalignedPastTheSourcesEnd", 3 * kMiB, 44, kMiB},
                    CopyCase{"AlignedPastTheSourcesEnd", 3 * kMiB + 44, 44, 8000}),
    [](const testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k7
