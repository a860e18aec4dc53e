// split --share: each segment holds a JUNK chunk that puts its data at the source's offset within
// a page, and is otherwise the classic segment byte for byte; the tools read it as the classic
// one; on btrfs and XFS (loop images made here where the test may mount them) its whole pages
// are shared with the source.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "support/Shell.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using test::Bytes;
using test::Have;
using test::Quote;
using test::Sh;

constexpr std::int64_t kPage = 4096;

std::uint32_t Le32(const Bytes& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

struct Chunk {
  std::string id;
  std::size_t at;  // of its id
  std::uint32_t size;
};

std::vector<Chunk> Chunks(const Bytes& file) {
  std::vector<Chunk> chunks;
  for (std::size_t at = 12; at + 8 <= file.size();) {
    chunks.push_back({std::string(file.begin() + at, file.begin() + at + 4), at, Le32(file, at + 4)});
    if (chunks.back().id == "data") break;
    at += 8 + chunks.back().size + chunks.back().size % 2;
  }
  return chunks;
}

std::int64_t DataOffset(const Bytes& file) {
  const std::vector<Chunk> chunks = Chunks(file);
  return chunks.empty() || chunks.back().id != "data" ? -1 : static_cast<std::int64_t>(chunks.back().at + 8);
}

// `file` without its JUNK chunk, the RIFF size no longer counting it.
Bytes WithoutJunk(Bytes file) {
  for (const Chunk& chunk : Chunks(file)) {
    if (chunk.id != "JUNK") continue;
    const std::uint32_t riff = Le32(file, 4) - 8 - chunk.size;
    for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
    file.erase(file.begin() + static_cast<std::ptrdiff_t>(chunk.at),
               file.begin() + static_cast<std::ptrdiff_t>(chunk.at + 8 + chunk.size));
    break;
  }
  return file;
}

// The bytes of `path` in extents the file system marks as shared with another file.
std::int64_t SharedBytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  constexpr std::size_t kExtents = 256;
  std::vector<std::uint8_t> buffer(sizeof(fiemap) + kExtents * sizeof(fiemap_extent));
  auto* map = reinterpret_cast<fiemap*>(buffer.data());
  map->fm_length = FIEMAP_MAX_OFFSET;
  map->fm_flags = FIEMAP_FLAG_SYNC;
  map->fm_extent_count = kExtents;
  const bool mapped = fd >= 0 && ::ioctl(fd, FS_IOC_FIEMAP, map) == 0;
  if (fd >= 0) ::close(fd);
  if (!mapped) return -1;
  std::int64_t shared = 0;
  for (std::uint32_t i = 0; i < map->fm_mapped_extents; ++i) {
    if (map->fm_extents[i].fe_flags & FIEMAP_EXTENT_SHARED) shared += static_cast<std::int64_t>(map->fm_extents[i].fe_length);
  }
  return shared;
}

// Rows that start at the source's data, within a frame of a page's end and at an odd frame.
constexpr const char* kRows = "1 WRITE 0 1000 a\n2 WRITE 1000 2003 b\n3 WRITE 2003 4000 c\n";
const char* const kTitles[] = {"a", "b", "c"};
const std::int64_t kStartBytes[] = {0, 176400, 353328};  // 2003 ms: 88332 frames of 4 bytes

// A three-second source as sox or ffmpeg write it (ffmpeg's with a LIST chunk before the data),
// split with and without --share in `root`.
class SharedSplit {
 public:
  SharedSplit(const std::filesystem::path& root, const char* maker) : root_(root) {
    const std::string source = Source();
    const std::string make = std::strcmp(maker, "sox") == 0
                                 ? "sox -D -n -r 44100 -c 2 -b 16 " + Quote(source) + " synth 3 sine 440 sine 660"
                                 : "ffmpeg -loglevel error -f lavfi -i sine=f=440:r=44100:d=3 -ac 2 -c:a pcm_s16le " +
                                       Quote(source);
    EXPECT_EQ(Sh(make).status, 0) << make;
    test::WriteFile(source + ".txt", Bytes(kRows, kRows + std::strlen(kRows)));
    for (const char* out : {"classic", "share"}) std::filesystem::create_directory(root_ / out);
  }
  std::string Source() const { return (root_ / "source.wav").string(); }
  std::string Out(const char* kind, const char* title) const { return (root_ / kind / (std::string(title) + ".wav")).string(); }
  int Split(const char* kind, const char* option) const {
    return Sh(std::string(KOLBRANE7_CLI) + " split " + option + " --out " + Quote((root_ / kind).string()) + " " +
              Quote(Source()) + " >/dev/null")
        .status;
  }

 private:
  std::filesystem::path root_;
};

class SharedLayout : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (const auto missing = test::MissingTool({"sox", "ffmpeg", "sndfile-info", "shntool"})) GTEST_SKIP() << *missing << " is not installed";
  }
  test::TempDir dir;
};

TEST_P(SharedLayout, DataLieAsInTheSourceAndTheRestIsTheClassicSegment) {
  const SharedSplit split(dir.path(), GetParam());
  ASSERT_EQ(split.Split("classic", ""), 0);
  ASSERT_EQ(split.Split("share", "--share"), 0);
  const std::int64_t sourceData = DataOffset(test::ReadFile(split.Source()));
  ASSERT_GT(sourceData, 0);
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(kTitles[row]);
    const Bytes classic = test::ReadFile(split.Out("classic", kTitles[row]));
    const Bytes shared = test::ReadFile(split.Out("share", kTitles[row]));
    // ffmpeg's source carries an INFO list (its encoder), which every segment keeps.
    if (GetParam() == std::string("sox")) {
      EXPECT_EQ(DataOffset(classic), 44);
    }
    EXPECT_EQ(DataOffset(shared) % kPage, (sourceData + kStartBytes[row]) % kPage);
    EXPECT_EQ(Le32(shared, 4), shared.size() - 8);
    EXPECT_EQ(WithoutJunk(shared), classic);
  }
}

TEST_P(SharedLayout, ToolsReadItAsTheClassicSegment) {
  const SharedSplit split(dir.path(), GetParam());
  ASSERT_EQ(split.Split("classic", ""), 0);
  ASSERT_EQ(split.Split("share", "--share"), 0);
  for (const char* title : kTitles) {
    SCOPED_TRACE(title);
    const std::string classic = Quote(split.Out("classic", title));
    const std::string shared = Quote(split.Out("share", title));
    for (const std::string decode : {"sox %s -t raw -", "ffmpeg -loglevel error -i %s -f s16le -"}) {
      const auto of = [&](const std::string& path) { return std::string(decode).replace(decode.find("%s"), 2, path); };
      const test::Shell read = Sh(of(shared));
      EXPECT_EQ(read.status, 0) << of(shared);
      EXPECT_EQ(read.out, Sh(of(classic)).out) << of(shared);
    }
    // libsndfile names the JUNK chunk it passes and counts the classic segment's frames.
    const std::string info = Sh("sndfile-info " + shared).out;
    EXPECT_NE(info.find("JUNK"), std::string::npos);
    const auto frames = [](const std::string& text) { return text.substr(text.find("Frames"), 30); };
    EXPECT_EQ(frames(info), frames(Sh("sndfile-info " + classic).out));
    // shntool hashes the same samples; it calls the header non-canonical, which it is.
    const auto hash = [](const std::string& path) { return Sh("shntool hash -m " + path).out.substr(0, 32); };
    EXPECT_EQ(hash(shared), hash(classic));
    EXPECT_NE(Sh("shntool info " + shared).out.find("Inconsistent header:        no"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(SoxAndFfmpegSources, SharedLayout, testing::Values("sox", "ffmpeg"));

// A file system of `type` in an image file, mounted for the test's length.
class LoopMount {
 public:
  LoopMount(const std::filesystem::path& dir, const std::string& type) : point_(dir / "mnt") {
    if (::geteuid() != 0) {
      reason_ = "mounting needs root";
      return;
    }
    const std::string mkfs = "mkfs." + type;
    if (!Have(mkfs.c_str())) {
      reason_ = mkfs + " is not installed";
      return;
    }
    const std::string image = Quote((dir / (type + ".img")).string());
    std::filesystem::create_directory(point_);
    // XFS wants 300 MB at least; the image stays sparse.
    if (Sh("truncate -s 320M " + image + " && " + mkfs + " -q -f " + image).status != 0) {
      reason_ = mkfs + " failed";
      return;
    }
    const test::Shell mounted = Sh("mount -t " + type + " -o loop " + image + " " + Quote(point_.string()) + " 2>&1");
    if (mounted.status != 0) {
      reason_ = "the " + type + " image cannot be mounted here (no loop device?): " + mounted.out;
      return;
    }
    mounted_ = true;
  }
  ~LoopMount() {
    if (mounted_) Sh("umount " + Quote(point_.string()));
  }
  LoopMount(const LoopMount&) = delete;
  LoopMount& operator=(const LoopMount&) = delete;

  // Why the file system is not there, or nothing when it is.
  std::optional<std::string> Missing() const { return mounted_ ? std::nullopt : std::optional(reason_); }
  const std::filesystem::path& point() const { return point_; }

 private:
  std::filesystem::path point_;
  std::string reason_;
  bool mounted_ = false;
};

class SharedOnDisk : public testing::TestWithParam<const char*> {
 protected:
  test::TempDir dir;
};

TEST_P(SharedOnDisk, WholePagesAreSharedWithTheSource) {
  if (!Have("sox")) GTEST_SKIP() << "sox is not installed";
  const LoopMount mount(dir.path(), GetParam());
  if (const auto missing = mount.Missing()) GTEST_SKIP() << *missing;
  const SharedSplit split(mount.point(), "sox");
  ASSERT_EQ(split.Split("classic", ""), 0);
  ASSERT_EQ(split.Split("share", "--share"), 0);
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(kTitles[row]);
    const Bytes shared = test::ReadFile(split.Out("share", kTitles[row]));
    EXPECT_EQ(WithoutJunk(shared), test::ReadFile(split.Out("classic", kTitles[row])));
    // All but the partial pages at each end of the data.
    const auto data = static_cast<std::int64_t>(shared.size()) - DataOffset(shared);
    EXPECT_GE(SharedBytes(split.Out("share", kTitles[row])), data - 2 * kPage);
    EXPECT_EQ(SharedBytes(split.Out("classic", kTitles[row])), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(BtrfsAndXfs, SharedOnDisk, testing::Values("btrfs", "xfs"));

}  // namespace
}  // namespace k7
