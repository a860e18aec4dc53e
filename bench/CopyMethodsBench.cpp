// The ways the kernel can copy a split's unchanged bytes, file to file: splice through a pipe
// (what the writers use), copy_file_range, and read/write with buffers of 256 KiB to 8 MiB. A
// cached 1 GiB source is cut into 10 segments at offsets that share no place within a page with
// the outputs' (a 44-byte header before each), against cp of the whole source.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <vector>

#include "BenchSupport.h"

namespace {

using namespace k7;

constexpr std::int64_t kDataBytes = 1ll << 30;
constexpr int kSegments = 10;
constexpr std::int64_t kHeaderBytes = 44;
constexpr std::int64_t kPipeBytes = 1 << 20;

using CopyMethod = std::function<bool(int in, int out, std::int64_t length)>;

bool Splice(int in, int out, std::int64_t length) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  ::fcntl(ends[1], F_SETPIPE_SZ, kPipeBytes);
  bool ok = true;
  while (ok && length > 0) {
    const ssize_t got = ::splice(in, nullptr, ends[1], nullptr, std::min(length, kPipeBytes), SPLICE_F_MOVE);
    ok = got > 0;
    for (ssize_t moved = 0; ok && moved < got;) {
      const ssize_t n = ::splice(ends[0], nullptr, out, nullptr, static_cast<std::size_t>(got - moved), SPLICE_F_MOVE);
      ok = n > 0;
      moved += n;
    }
    length -= got;
  }
  ::close(ends[0]);
  ::close(ends[1]);
  return ok;
}

bool CopyFileRange(int in, int out, std::int64_t length) {
  while (length > 0) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, static_cast<std::size_t>(length), 0);
    if (n <= 0) return false;
    length -= n;
  }
  return true;
}

CopyMethod ReadWrite(std::size_t bufferBytes) {
  return [bufferBytes](int in, int out, std::int64_t length) {
    std::vector<char> buffer(bufferBytes);
    while (length > 0) {
      const ssize_t n = ::read(in, buffer.data(), std::min<std::size_t>(buffer.size(), static_cast<std::size_t>(length)));
      if (n <= 0 || ::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) return false;
      length -= n;
    }
    return true;
  };
}

double SplitWith(const CopyMethod& copy, const std::string& source, const std::filesystem::path& out) {
  return bench::Seconds([&] {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    const std::int64_t segment = kDataBytes / kSegments / 4 * 4 + 1234 * 4;  // not a whole page
    for (int i = 0; i < kSegments; ++i) {
      const std::int64_t at = kHeaderBytes + i * (kDataBytes / kSegments / 4 * 4);
      const std::int64_t length = std::min(segment, kHeaderBytes + kDataBytes - at);
      ::lseek(in, at, SEEK_SET);
      const std::string path = (out / std::to_string(i)).string();
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      const char header[kHeaderBytes] = {};
      if (::write(fd, header, sizeof header) != kHeaderBytes || !copy(in, fd, length)) std::abort();
      ::close(fd);
    }
    ::close(in);
  });
}

}  // namespace

int main() {
  test::TempDir dir;
  const std::string source = dir.File("source.wav");
  bench::WriteLargeWave(source, kDataBytes);
  const std::filesystem::path out = dir.path() / "out";
  const std::vector<std::pair<const char*, CopyMethod>> methods = {
      {"splice", Splice},          {"copy_file_range", CopyFileRange},   {"read/write 256 KiB", ReadWrite(256 << 10)},
      {"read/write 1 MiB", ReadWrite(1 << 20)}, {"read/write 8 MiB", ReadWrite(8 << 20)}};
  std::vector<double> best(methods.size(), 1e9);
  double bestCp = 1e9;
  for (int round = 0; round < 5; ++round) {
    bench::WarmCache(source);
    for (std::size_t m = 0; m < methods.size(); ++m) {
      std::filesystem::remove_all(out);
      std::filesystem::create_directory(out);
      bench::Settle();
      best[m] = std::min(best[m], SplitWith(methods[m].second, source, out));
    }
    std::filesystem::remove(dir.File("copy.wav"));
    bench::Settle();
    bestCp = std::min(bestCp, bench::CpSeconds(source, dir.File("copy.wav")));
  }
  for (std::size_t m = 0; m < methods.size(); ++m) {
    std::cout << methods[m].first << ": " << best[m] << " s, " << best[m] / bestCp << " x cp\n";
  }
  std::cout << "cp: " << bestCp << " s\n";
  return 0;
}
