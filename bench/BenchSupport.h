#pragma once
// Helpers shared by the benchmarks: a wall clock, a generated source, and cp for reference.

#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/vfs.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// What one run of a piece of work cost: wall time, and processor time (user and system) of this
// process's threads and of the children it waited for meanwhile (cp, cat).
struct Cost {
  double wall = 0;
  double cpu = 0;
};

inline double ProcessorSeconds() {
  double total = 0;
  for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage usage{};
    getrusage(who, &usage);
    for (const timeval& t : {usage.ru_utime, usage.ru_stime}) total += static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
  }
  return total;
}

inline Cost Measure(const std::function<void()>& work) {
  const double cpuBefore = ProcessorSeconds();
  const double wall = Seconds(work);
  return {wall, ProcessorSeconds() - cpuBefore};
}

// The costs of one contestant over rounds that alternate with the others', so that the load of a
// shared machine falls on all alike: the minimum says what the work needs, the median what a
// user of this machine would see.
class Series {
 public:
  void Add(Cost cost) { costs_.push_back(cost); }
  double MinWall() const { return Min(&Cost::wall); }
  double MedianWall() const { return Median(&Cost::wall); }
  double MinCpu() const { return Min(&Cost::cpu); }
  double MedianCpu() const { return Median(&Cost::cpu); }
  const std::vector<Cost>& costs() const { return costs_; }

 private:
  std::vector<double> Sorted(double Cost::*field) const {
    std::vector<double> values;
    for (const Cost& cost : costs_) values.push_back(cost.*field);
    std::sort(values.begin(), values.end());
    return values;
  }
  double Min(double Cost::*field) const { return costs_.empty() ? 0 : Sorted(field).front(); }
  double Median(double Cost::*field) const {
    if (costs_.empty()) return 0;
    const std::vector<double> values = Sorted(field);
    const std::size_t half = values.size() / 2;
    return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
  }
  std::vector<Cost> costs_;
};

// "wall min/median 0.31/0.35 s, cpu 0.28/0.30 s", with each ratio to `reference` when given.
inline std::string Describe(const Series& series, const Series* reference = nullptr) {
  char text[200];
  if (reference == nullptr) {
    std::snprintf(text, sizeof text, "wall min/median %.3f/%.3f s, cpu %.3f/%.3f s", series.MinWall(),
                  series.MedianWall(), series.MinCpu(), series.MedianCpu());
  } else {
    std::snprintf(text, sizeof text, "wall min/median %.3f/%.3f s (%.2f/%.2f x), cpu %.3f/%.3f s (%.2f/%.2f x)",
                  series.MinWall(), series.MedianWall(), series.MinWall() / reference->MinWall(),
                  series.MedianWall() / reference->MedianWall(), series.MinCpu(), series.MedianCpu(),
                  series.MinCpu() / reference->MinCpu(), series.MedianCpu() / reference->MedianCpu());
  }
  return text;
}

// The ratio of each round's cost of `series` to the same round's of `reference` (`field`, wall
// or processor time), sorted: pairs taken in the same round share the machine's load of the
// moment, which the ratio of two medians taken apart does not.
inline std::vector<double> PairedRatios(const Series& series, const Series& reference, double Cost::*field) {
  std::vector<double> ratios;
  const std::size_t rounds = std::min(series.costs().size(), reference.costs().size());
  for (std::size_t i = 0; i < rounds; ++i) ratios.push_back(series.costs()[i].*field / reference.costs()[i].*field);
  std::sort(ratios.begin(), ratios.end());
  return ratios;
}

// "paired wall 0.88 x (quartiles 0.85-0.91, 0.80-1.02), cpu 0.87 x (...)": the median of the
// rounds' ratios, its quartiles and its range.
inline std::string DescribePaired(const Series& series, const Series& reference) {
  std::string text = "paired";
  for (const auto& [name, field] : {std::pair{" wall ", &Cost::wall}, std::pair{", cpu ", &Cost::cpu}}) {
    const std::vector<double> r = PairedRatios(series, reference, field);
    if (r.empty()) return text;
    const auto at = [&r](double q) {
      const double place = q * static_cast<double>(r.size() - 1);
      const auto below = static_cast<std::size_t>(place);
      const std::size_t above = std::min(below + 1, r.size() - 1);
      return r[below] + (r[above] - r[below]) * (place - static_cast<double>(below));
    };
    char line[160];
    std::snprintf(line, sizeof line, "%s%.2f x (quartiles %.2f-%.2f, range %.2f-%.2f)", name, at(0.5), at(0.25),
                  at(0.75), r.front(), r.back());
    text += line;
  }
  return text;
}

// Runs `a` then `b` in even rounds and `b` then `a` in odd ones, so that neither always finds
// the machine as the other leaves it (its dirty pages, its freed blocks, a warm cache).
inline void InTurn(int round, const std::function<void()>& a, const std::function<void()>& b) {
  if (round % 2 == 0) {
    a();
    b();
  } else {
    b();
    a();
  }
}

// The name of the file system that holds `path`, as the kernel reports its type.
inline std::string FileSystemName(const std::string& path) {
  struct statfs system {};
  if (::statfs(path.c_str(), &system) != 0) return "unknown";
  switch (static_cast<unsigned long>(system.f_type)) {
    case EXT4_SUPER_MAGIC: return "ext4";  // ext2 and ext3 report it too
    case TMPFS_MAGIC: return "tmpfs";
    case BTRFS_SUPER_MAGIC: return "btrfs";
    case XFS_SUPER_MAGIC: return "xfs";
    case OVERLAYFS_SUPER_MAGIC: return "overlayfs";
    default: return "another file system";
  }
}

// Rounds of a benchmark: the first argument when given, else `fallback`.
inline int Rounds(int argc, char** argv, int fallback = 9) {
  return argc > 1 ? std::max(1, std::atoi(argv[1])) : fallback;
}

// The most memory this program has held (VmHWM): ru_maxrss would carry over the peak of the
// process that started it (a shell, a script), which Linux keeps across the exec.
inline long PeakRssKiB() {
  if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    long kib = -1;
    while (kib < 0 && std::fgets(line, sizeof line, status) != nullptr) {
      if (std::sscanf(line, "VmHWM: %ld kB", &kib) != 1) kib = -1;
    }
    std::fclose(status);
    if (kib >= 0) return kib;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A file of `dataBytes` sample bytes (a canonical 16-bit stereo 44100 Hz one unless `recipe`
// says otherwise), written in 256 KiB pieces (`pattern` repeated instead when given, a whole
// number of frames); a sparse one (reading as silence) when the data are never read.
inline void WriteLargeWave(const std::string& path, std::uint64_t dataBytes, bool sparse = false,
                           const test::Bytes& pattern = {}, const test::WaveRecipe& recipe = {}) {
  const test::Bytes header = test::BuildWaveHeader(recipe, dataBytes);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(header.data(), 1, header.size(), file);
  if (sparse) {
    std::fclose(file);
    std::filesystem::resize_file(path, header.size() + dataBytes);
    return;
  }
  // A quarter MiB: the benches' own memory stays small beside what they measure.
  const test::Bytes piece = pattern.empty() ? test::CountingData(1 << 18) : pattern;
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

// Writes back what the previous contestant left dirty, so that neither pays for the other: the
// temporary directory's file system only, not what other programs leave on the others.
inline void Settle() {
  if (std::system("sync -f \"${TMPDIR:-/tmp}\"") != 0) std::abort();
}
// The same for the file system of `where`.
inline void Settle(const std::string& where) {
  if (std::system(Join({"sync -f '", where, "'"}).c_str()) != 0) std::abort();
}

inline Cost CpCost(const std::string& from, const std::string& to) {
  const std::string command = Join({"cp '", from, "' '", to, "'"});
  return Measure([&] {
    if (std::system(command.c_str()) != 0) std::abort();
  });
}

}  // namespace k7::bench
