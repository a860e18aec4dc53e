// Splits a cached 1 GiB 16-bit stereo source and compares the time with cp of the same source,
// the two taking turns for the given number of rounds (9 by default), the one that goes first
// changing every round, each finding the source cached and the disk written back; prints the
// ratios of the minima and medians, the median of the rounds' own ratios with its quartiles and
// range, and the peak memory:
// - into 10 and 100 segments on ext4 (the temporary directory, TMPDIR, where it lies on ext4,
//   else an ext4 loop image made and mounted here; goal: at most 0.95 x cp), then in /dev/shm
//   (tmpfs, where each question about a file's holes walks its pages) when that is another; the
//   10 segments also watched by a progress, as the window runs it;
// - into 10 segments over the outputs of the round before, in the extended mode, against cp over
//   an existing copy (goal: at most 1.3 x cp on a disk);
// - with shared blocks into 10 segments on btrfs and XFS loop images made and mounted here,
//   against `cp --reflink=always` (goal: at most 2 x); skipped with the reason where the images
//   cannot be made or mounted (not root, no loop device, no mkfs).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "BenchSupport.h"
#include "session/EditorState.h"
#include "session/Splitting.h"
#include "split/SegmentWriter.h"
#include "support/FakeProgress.h"
#include "support/FakeToolkit.h"

namespace {

using namespace k7;
namespace fs = std::filesystem;

constexpr std::uint64_t kDataBytes = 1ull << 30;
constexpr std::int32_t kSourceMs = static_cast<std::int32_t>(kDataBytes / 176400 * 1000);

struct Race {
  int segments = 10;
  bool overwrite = false;  // over the outputs of the round before, and cp over its copy
  bool share = false;      // against cp --reflink=always
  bool watched = false;    // a progress watches a second split each round
};

std::string Title(const Race& race) {
  std::string title = "split 1 GiB into " + std::to_string(race.segments) + " segments";
  if (race.overwrite) title += " over existing ones (cp over an existing copy)";
  if (race.share) title += " with shared blocks (cp --reflink=always)";
  return title;
}

// The rounds in `where`, whose file system `where` names; false when the split showed a box.
bool Run(const fs::path& where, const Race& race, int rounds) {
  const fs::path out = where / "out";
  const std::string source = (where / "source.wav").string();
  const std::string copy = (where / "copy.wav").string();
  if (!fs::exists(source)) bench::WriteLargeWave(source, kDataBytes);
  bench::WarmCache(source);

  test::FakeToolkit toolkit;
  toolkit.openFileName = source;
  toolkit.shownDirectory = out.string();
  bench::MarkEqualSegments(toolkit, kSourceMs, race.segments);
  EditorState state;
  state.ExtendedMode = race.overwrite;
  SplitOptions options;
  options.ShareBlocks = race.share;
  const std::string cp = bench::Join({"cp ", race.share ? "--reflink=always '" : "'", source, "' '", copy, "'"});
  const auto fresh = [&] {
    fs::remove_all(out);
    fs::create_directory(out);
  };
  fresh();
  if (race.overwrite) {
    RunSplit(state, toolkit, options);
    if (std::system(cp.c_str()) != 0) std::abort();
  }

  bench::Series split;
  bench::Series watched;
  bench::Series reference;
  // Each contestant finds the source cached and the disk written back, in either order.
  const auto ready = [&] {
    bench::WarmCache(source);
    bench::Settle(where.string());
  };
  for (int round = 0; round < rounds; ++round) {
    if (!race.overwrite) {
      fresh();
      fs::remove(copy);
    }
    bench::InTurn(
        round,
        [&] {
          ready();
          reference.Add(bench::Measure([&] {
            if (std::system(cp.c_str()) != 0) std::abort();
          }));
        },
        [&] {
          ready();
          split.Add(bench::Measure([&] { RunSplit(state, toolkit, options); }));
        });
    if (race.watched) {
      fresh();
      ready();
      test::FakeProgress watcher;
      watched.Add(bench::Measure([&] { RunSplit(state, toolkit, options, &watcher); }));
    }
  }
  std::cout << "  " << Title(race) << ": " << bench::Describe(split, &reference) << "\n    "
            << bench::DescribePaired(split, reference) << "\n";
  if (race.watched) std::cout << "    watched by a progress: " << bench::Describe(watched, &reference) << "\n";
  std::cout << "    " << (race.share ? "cp --reflink=always" : "cp") << ": " << bench::Describe(reference) << "\n"
            << std::flush;
  fresh();
  fs::remove(copy);
  return toolkit.boxes.empty();
}

bool RunAll(const fs::path& where, const std::string& name, std::initializer_list<Race> races, int rounds) {
  std::cout << rounds << " rounds in turn (the order changing every round) in " << where.string() << " (" << name
            << ", " << bench::FileSystemName(where.string()) << "); ratios to cp\n";
  bool ok = true;
  for (const Race& race : races) ok = Run(where, race, rounds) && ok;
  fs::remove(where / "source.wav");
  return ok;
}

// A file system of `type` in an image under `dir`, mounted at dir/type while it lives.
class LoopImage {
 public:
  LoopImage(const fs::path& dir, const std::string& type, const std::string& size = "3G")
      : image_(dir / (type + ".img")), point_(dir / type) {
    if (::geteuid() != 0) {
      reason_ = "mounting needs root";
      return;
    }
    fs::create_directory(point_);
    // Sparse: the source, a copy, and room for the outputs (and their replacements) that share
    // nothing. mkfs.ext4 says -F where the others say -f to write over what the file holds.
    const std::string force = type == "ext4" ? " -F '" : " -f '";
    const std::string make = bench::Join({"truncate -s ", size, " '", image_.string(), "' && mkfs.", type, " -q",
                                          force, image_.string(), "' >/dev/null 2>&1"});
    const std::string mount = bench::Join({"mount -t ", type, " -o loop '", image_.string(), "' '", point_.string(),
                                           "' 2>/dev/null"});
    if (std::system(make.c_str()) != 0) {
      reason_ = "mkfs." + type + " failed or is not installed";
    } else if (std::system(mount.c_str()) != 0) {
      reason_ = "the image cannot be mounted here (no loop device?)";
    } else {
      mounted_ = true;
    }
  }
  ~LoopImage() {
    if (mounted_ && std::system(bench::Join({"umount '", point_.string(), "'"}).c_str()) != 0) std::abort();
    fs::remove(image_);
    fs::remove(point_);
  }
  LoopImage(const LoopImage&) = delete;
  LoopImage& operator=(const LoopImage&) = delete;

  std::optional<std::string> Missing() const { return mounted_ ? std::nullopt : std::optional(reason_); }
  const fs::path& point() const { return point_; }

 private:
  fs::path image_;
  fs::path point_;
  std::string reason_;
  bool mounted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = k7::bench::Rounds(argc, argv);
  k7::test::TempDir dir;
  const std::initializer_list<Race> diskRaces = {
      {.segments = 10, .watched = true}, {.segments = 100}, {.segments = 10, .overwrite = true}};
  bool ok = true;
  // The disk's figures are ext4's: the temporary directory's when it lies on ext4, else an ext4
  // image made and mounted here.
  if (k7::bench::FileSystemName(dir.path().string()) == "ext4") {
    ok = RunAll(dir.path(), "the temporary directory", diskRaces, rounds);
  } else if (const LoopImage image(dir.path(), "ext4", "6G"); const auto missing = image.Missing()) {
    std::cout << "ext4 skipped: the temporary directory is not on ext4, and " << *missing << "\n";
  } else {
    ok = RunAll(image.point(), "ext4 loop image", diskRaces, rounds);
  }
  std::error_code noShm;
  if (fs::is_directory("/dev/shm") && !fs::equivalent(fs::temp_directory_path(), "/dev/shm", noShm)) {
    ::setenv("TMPDIR", "/dev/shm", 1);
    const k7::test::TempDir shm;
    ok = RunAll(shm.path(), "tmpfs", {{.segments = 10}, {.segments = 100}}, rounds) && ok;
  }
  for (const char* type : {"btrfs", "xfs"}) {
    const LoopImage image(dir.path(), type);
    if (const auto missing = image.Missing()) {
      std::cout << type << " skipped: " << *missing << "\n";
      continue;
    }
    ok = RunAll(image.point(), std::string(type) + " loop image", {{.segments = 10, .share = true}}, rounds) && ok;
  }
  std::cout << "peak memory: " << k7::bench::PeakRssKiB() << " KiB\n";
  return ok ? 0 : 1;
}
