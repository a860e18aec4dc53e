#pragma once
// Helpers shared by the benchmarks: a wall clock, a generated source, and cp for reference.

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "support/FakeToolkit.h"
#include "support/WaveFixture.h"

namespace k7::bench {

// Joins pieces into one shell command (built by appending: GCC 12 warns falsely on chains of +).
inline std::string Join(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (std::string_view piece : pieces) out.append(piece);
  return out;
}

inline double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline long PeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A file of `dataBytes` sample bytes (a canonical 16-bit stereo 44100 Hz one unless `recipe`
// says otherwise), written in 1 MiB pieces (`pattern` repeated instead when given, a whole
// number of frames); a sparse one (reading as silence) when the data are never read.
inline void WriteLargeWave(const std::string& path, std::uint64_t dataBytes, bool sparse = false,
                           const test::Bytes& pattern = {}, const test::WaveSpec& recipe = {}) {
  const test::Bytes header = test::BuildWaveHeader(recipe, dataBytes);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(header.data(), 1, header.size(), file);
  if (sparse) {
    std::fclose(file);
    std::filesystem::resize_file(path, header.size() + dataBytes);
    return;
  }
  const test::Bytes piece = pattern.empty() ? test::CountingData(1 << 20) : pattern;
  for (std::uint64_t done = 0; done < dataBytes; done += piece.size()) {
    std::fwrite(piece.data(), 1, std::min<std::uint64_t>(piece.size(), dataBytes - done), file);
  }
  std::fclose(file);
}

// Reads the file once so that both contestants find it in the page cache.
inline void WarmCache(const std::string& path) {
  const std::string command = Join({"cat '", path, "' > /dev/null"});
  if (std::system(command.c_str()) != 0) std::abort();
}

// Writes back what the previous contestant left dirty, so that neither pays for the other.
// `segments` WRITE rows of equal length across `sourceMs`, titled by their index; the last runs a
// second past the end, as a user marks the end of a source.
inline void MarkEqualSegments(test::FakeToolkit& toolkit, std::int32_t sourceMs, int segments) {
  for (int row = 0; row < segments; ++row) {
    toolkit.SetCellText(1, row, "WRITE");
    toolkit.SetCellText(2, row, std::to_string(sourceMs / segments * row));
    toolkit.SetCellText(3, row, std::to_string(row == segments - 1 ? sourceMs + 1000 : sourceMs / segments * (row + 1)));
    toolkit.SetCellText(4, row, std::to_string(row));
  }
}

inline void Settle() {
  if (std::system("sync") != 0) std::abort();
}

inline double CpSeconds(const std::string& from, const std::string& to) {
  const std::string command = Join({"cp '", from, "' '", to, "'"});
  return Seconds([&] {
    if (std::system(command.c_str()) != 0) std::abort();
  });
}

}  // namespace k7::bench
