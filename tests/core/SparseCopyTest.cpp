// The unchanged copy in reported slices, on a memory file system (tmpfs), where each question
// about holes walks the file's pages to the next change: the slices of a copy must share the
// answers, or a watched copy costs time in proportion to the square of the file's size.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/AtomicOutputFile.h"
#include "core/ReportedCopy.h"
#include "core/SourceHoles.h"
#include "support/FakeProgress.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kMiB = 1 << 20;

// A directory in /dev/shm, removed with everything in it.
class MemoryDir {
 public:
  MemoryDir() {
    std::string name = "/dev/shm/k7-sparse-XXXXXX";
    if (::mkdtemp(name.data()) != nullptr) path_ = name;
  }
  ~MemoryDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  MemoryDir(const MemoryDir&) = delete;
  MemoryDir& operator=(const MemoryDir&) = delete;
  bool valid() const { return !path_.empty(); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// A stretch of the source: counted bytes, or a hole.
struct Stretch {
  bool hole;
  std::int64_t bytes;
};

void WriteSource(const std::string& path, const std::vector<Stretch>& stretches) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const test::Bytes counting = test::CountingData(kMiB + 1);  // not a whole number of frames
  std::int64_t at = 0;
  for (const Stretch& stretch : stretches) {
    for (std::int64_t done = 0; !stretch.hole && done < stretch.bytes; done += kMiB) {
      const auto piece = static_cast<std::size_t>(std::min(kMiB, stretch.bytes - done));
      ASSERT_EQ(::pwrite(fd, counting.data(), piece, at + done), static_cast<ssize_t>(piece));
    }
    at += stretch.bytes;
  }
  ASSERT_EQ(::ftruncate(fd, at), 0);
  ::close(fd);
}

bool SameContents(const std::string& a, const std::string& b) {
  std::ifstream first(a, std::ios::binary);
  std::ifstream second(b, std::ios::binary);
  std::vector<char> x(kMiB);
  std::vector<char> y(kMiB);
  while (first && second) {
    first.read(x.data(), kMiB);
    second.read(y.data(), kMiB);
    if (first.gcount() != second.gcount() || !std::equal(x.begin(), x.begin() + first.gcount(), y.begin())) return false;
  }
  return !first && !second;
}

std::int64_t AllocatedBytes(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_blocks) * 512 : -1;
}

struct SparseCase {
  const char* name;
  std::vector<Stretch> stretches;
  std::int64_t maxLookups;  // at most two per run of data or hole
};

class SlicedCopyOnTmpfs : public testing::TestWithParam<SparseCase> {};

TEST_P(SlicedCopyOnTmpfs, AsksWhereTheHolesLieOncePerRunNotPerSlice) {
  MemoryDir dir;
  if (!dir.valid()) GTEST_SKIP() << "no /dev/shm";
  const std::string source = dir.File("source");
  const std::string target = dir.File("copy");
  WriteSource(source, GetParam().stretches);
  const std::int64_t size = static_cast<std::int64_t>(fs::file_size(source));

  FileHandle input = FileHandle::OpenForReading(source);
  ASSERT_TRUE(input.valid());
  SourceHoles holes(input);
  test::FakeProgress progress;
  {
    AtomicOutputFile output(target, OutputRules{});
    ASSERT_TRUE(output.valid());
    EXPECT_EQ(CopyUnchangedReported(holes, output, size, &progress), size);
    ASSERT_EQ(output.Commit(), AtomicOutputFile::CommitResult::Done);
  }

  EXPECT_GT(progress.reports, 10);  // many slices
  EXPECT_LE(holes.lookups(), GetParam().maxLookups);
  EXPECT_TRUE(SameContents(target, source));
  // The holes stay holes: no more is stored than the source's data, in whole pages.
  std::int64_t data = 0;
  for (const Stretch& stretch : GetParam().stretches) data += stretch.hole ? 0 : (stretch.bytes + 4095) / 4096 * 4096;
  EXPECT_LE(AllocatedBytes(target), data);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SlicedCopyOnTmpfs,
    testing::Values(SparseCase{"Dense", {{false, 24 * kMiB + 12345}}, 2},
                    SparseCase{"HolesBetweenData",
                               {{false, 3 * kMiB}, {true, 5 * kMiB}, {false, 7 * kMiB}, {true, 9 * kMiB}},
                               2 + 1 + 2 + 1}),
    [](const testing::TestParamInfo<SparseCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k7
