// Wave files past 4 GiB, as sparse files so that they take almost no disk: an RF64 source read
// at its far end, and a join whose output passes 4 GiB and is written as RF64.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/FileHandle.h"
#include "support/Shell.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using test::Bytes;
using test::Quote;
using test::Sh;

constexpr std::uint64_t kGiB = 1ull << 30;

class LargeFiles : public testing::Test {
 protected:
  // A 48000 Hz stereo 16-bit file of `dataBytes` zeros (a hole) with `mark` at data offset `at`.
  std::string SparseWave(const std::string& name, bool rf64, std::uint64_t dataBytes, std::uint64_t at,
                         const Bytes& mark) {
    test::WaveRecipe recipe;
    recipe.sampleRate = 48000;
    recipe.rf64 = rf64;
    const Bytes header = test::BuildWaveHeader(recipe, dataBytes);
    const std::string path = dir.File(name);
    test::WriteFile(path, header);
    FileHandle file(::open(path.c_str(), O_WRONLY));
    EXPECT_EQ(::ftruncate(file.fd(), static_cast<off_t>(header.size() + dataBytes)), 0);
    EXPECT_EQ(::pwrite(file.fd(), mark.data(), mark.size(), static_cast<off_t>(header.size() + at)),
              static_cast<ssize_t>(mark.size()));
    return path;
  }

  test::Shell Cli(const std::string& arguments) { return Sh(std::string(KOLBRANE7_CLI) + " " + arguments); }

  static Bytes ReadAt(const std::string& path, std::uint64_t at, std::size_t size) {
    FileHandle file = FileHandle::OpenForReading(path);
    Bytes bytes(size);
    EXPECT_EQ(::pread(file.fd(), bytes.data(), size, static_cast<off_t>(at)), static_cast<ssize_t>(size));
    return bytes;
  }

  static std::uint64_t DiskBytes(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return static_cast<std::uint64_t>(info.st_blocks) * 512;
  }

  test::TempDir dir;
};

TEST_F(LargeFiles, ASegmentPastFourAndAHalfGibibytesOfAnRf64SourceIsByteExact) {
  // 25,200,000 ms at 192000 bytes a second: data offset 4,838,400,000, past 4.5 GiB.
  constexpr std::uint64_t kSegmentAt = 4838400000ull;
  constexpr std::size_t kSegmentBytes = 2 * 192000;
  const Bytes mark = test::CountingData(kSegmentBytes + 16000);
  const std::string source = SparseWave("long.wav", true, 6 * kGiB, kSegmentAt - 8000, mark);
  const test::Shell info = Cli("info " + Quote(source));
  EXPECT_EQ(info.status, 0);
  EXPECT_NE(info.out.find("\n+RF64 data size 6442450944\n"), std::string::npos) << info.out;

  const std::string rows = "1 WRITE 25200000 25202000 far\r\n2 WRITE 33554000 99999999 end\r\n";
  test::WriteFile(dir.File("rows.txt"), Bytes(rows.begin(), rows.end()));
  std::filesystem::create_directory(dir.path() / "out");
  ASSERT_EQ(Cli("split --list " + Quote(dir.File("rows.txt")) + " --out " + Quote(dir.File("out")) + " " +
                Quote(source)).status,
            0);
  const Bytes far = test::ReadFile(dir.File("out/far.wav"));
  ASSERT_EQ(far.size(), 44 + kSegmentBytes);
  EXPECT_TRUE(Bytes(far.begin() + 44, far.end()) == Bytes(mark.begin() + 8000, mark.begin() + 8000 + kSegmentBytes));
  // The last row ends at the data's end: 6 GiB is 33554.432 s.
  EXPECT_EQ(std::filesystem::file_size(dir.File("out/end.wav")), 44 + 6 * kGiB - 33554000ull * 192);
}

TEST_F(LargeFiles, AJoinPastFourGibibytesIsRf64ThatSoxAndFfmpegReadWhole) {
  if (!test::Have("sox") || !test::Have("ffprobe")) GTEST_SKIP() << "sox and ffprobe are needed";
  std::vector<std::string> inputs;
  for (int i = 0; i < 3; ++i) {
    inputs.push_back(SparseWave("in" + std::to_string(i) + ".wav", false, 2 * kGiB, 2 * kGiB - 4,
                                Bytes{static_cast<std::uint8_t>(i + 1), 2, 3, 4}));
  }
  const std::string joined = dir.File("joined.wav");
  ASSERT_EQ(Cli("join " + Quote(joined) + " " + Quote(inputs[0]) + " " + Quote(inputs[1]) + " " + Quote(inputs[2]))
                .status,
            0);
  constexpr std::uint64_t kHeader = 80;  // RIFF, ds64 and a 16-byte fmt chunk
  ASSERT_EQ(std::filesystem::file_size(joined), kHeader + 6 * kGiB);
  EXPECT_LT(DiskBytes(joined), 64ull << 20);  // the inputs' holes stay holes
  for (std::uint64_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ReadAt(joined, kHeader + (i + 1) * 2 * kGiB - 4, 4), (Bytes{static_cast<std::uint8_t>(i + 1), 2, 3, 4}));
  }
  // Through a pipe sox takes the length from the header alone; given the file, it goes on to
  // walk the zeros after the data eight bytes at a time in search of a LIST chunk (a minute here).
  EXPECT_EQ(Sh("cat " + Quote(joined) + " | sox --i -s -").out, std::to_string(6 * kGiB / 4) + "\n");
  EXPECT_EQ(Sh("ffprobe -v error -show_entries stream=duration -of csv=p=0 " + Quote(joined)).out, "33554.432000\n");
}

}  // namespace
}  // namespace k7
