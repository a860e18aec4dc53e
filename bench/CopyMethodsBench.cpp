// The ways the kernel can copy a split's unchanged bytes, file to file: splice through a pipe,
// copy_file_range, read/write with buffers of 256 KiB to 8 MiB, and the writers' staged copy. A cached 1 GiB source is cut
// into 10 segments at offsets that share no place within a page with the outputs' (a 44-byte
// header before each), against cp of the whole source; the methods and cp take turns for the
// given number of rounds (9 by default), and each method's outputs are checked byte for byte.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// What the writers do where the offsets differ within their page: read and write through a
// page-aligned MiB, the first piece ending at a page boundary of the source.
bool Staged(int in, int out, std::int64_t length) {
  constexpr std::int64_t kPage = 4096;
  constexpr std::int64_t kBuffer = 1 << 20;
  static char* const buffer = static_cast<char*>(std::aligned_alloc(kPage, kBuffer));
  std::int64_t piece = kPage - ::lseek(in, 0, SEEK_CUR) % kPage;
  while (length > 0) {
    const ssize_t n = ::read(in, buffer, static_cast<std::size_t>(std::min(piece, length)));
    if (n <= 0 || ::write(out, buffer, static_cast<std::size_t>(n)) != n) return false;
    length -= n;
    piece = kBuffer;
  }
  return true;
}

struct Piece {
  std::int64_t at = 0;
  std::int64_t length = 0;
};

// Ten segments of the source's data, each a little longer than a tenth, so no length is a whole
// number of pages.
std::vector<Piece> Pieces() {
  std::vector<Piece> pieces;
  const std::int64_t tenth = kDataBytes / kSegments / 4 * 4;
  for (int i = 0; i < kSegments; ++i) {
    const std::int64_t at = kHeaderBytes + i * tenth;
    pieces.push_back({at, std::min(tenth + 1234 * 4, kHeaderBytes + kDataBytes - at)});
  }
  return pieces;
}

bench::Cost SplitWith(const CopyMethod& copy, const std::string& source, const std::filesystem::path& out) {
  return bench::Measure([&] {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    int i = 0;
    for (const Piece& piece : Pieces()) {
      ::lseek(in, piece.at, SEEK_SET);
      const std::string path = (out / std::to_string(i++)).string();
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      const char header[kHeaderBytes] = {};
      if (::write(fd, header, sizeof header) != kHeaderBytes || !copy(in, fd, piece.length)) std::abort();
      ::close(fd);
    }
    ::close(in);
  });
}

// Whether every output holds its header and then exactly its piece of the source.
bool Exact(const std::string& source, const std::filesystem::path& out) {
  std::ifstream in(source, std::ios::binary);
  int i = 0;
  for (const Piece& piece : Pieces()) {
    std::ifstream written(out / std::to_string(i++), std::ios::binary);
    std::vector<char> expected(static_cast<std::size_t>(kHeaderBytes + piece.length));
    in.seekg(piece.at);
    in.read(expected.data() + kHeaderBytes, piece.length);
    std::vector<char> got(expected.size() + 1);
    written.read(got.data(), static_cast<std::streamsize>(got.size()));
    if (written.gcount() != static_cast<std::streamsize>(expected.size()) ||
        !std::equal(expected.begin(), expected.end(), got.begin())) {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  test::TempDir dir;
  const std::string source = dir.File("source.wav");
  bench::WriteLargeWave(source, kDataBytes);
  const std::filesystem::path out = dir.path() / "out";
  const std::vector<std::pair<const char*, CopyMethod>> methods = {
      {"splice", Splice},          {"copy_file_range", CopyFileRange},   {"read/write 256 KiB", ReadWrite(256 << 10)},
      {"read/write 1 MiB", ReadWrite(1 << 20)}, {"read/write 8 MiB", ReadWrite(8 << 20)},
      {"staged: page-aligned reads into an aligned 1 MiB", Staged}};
  std::vector<bench::Series> costs(methods.size());
  std::vector<bool> exact(methods.size(), true);
  bench::Series cp;
  const int rounds = bench::Rounds(argc, argv);
  for (int round = 0; round < rounds; ++round) {
    bench::WarmCache(source);
    for (std::size_t m = 0; m < methods.size(); ++m) {
      std::filesystem::remove_all(out);
      std::filesystem::create_directory(out);
      bench::Settle();
      costs[m].Add(SplitWith(methods[m].second, source, out));
      if (round == 0) exact[m] = Exact(source, out);
    }
    std::filesystem::remove(dir.File("copy.wav"));
    bench::Settle();
    cp.Add(bench::CpCost(source, dir.File("copy.wav")));
    std::cout << "round " << round + 1 << " of " << rounds << " done\n" << std::flush;
  }
  std::cout << rounds << " rounds, each method in turn, then cp; ratios to cp\n";
  for (std::size_t m = 0; m < methods.size(); ++m) {
    std::cout << methods[m].first << (exact[m] ? "" : " (NOT EXACT)") << ": " << bench::Describe(costs[m], &cp) << "\n";
  }
  std::cout << "cp: " << bench::Describe(cp) << "\n";
  return 0;
}
