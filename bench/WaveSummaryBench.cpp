// The waveform summary: the time to summarise a cached 1 GiB 16-bit stereo source (goal: at most
// 0.5 s, 2 GB/s) over the given number of rounds (9 by default), and the memory a 4 GiB source's
// summary takes (goal: under 40 MiB), measured on a sparse file.
#include <iostream>

#include "BenchSupport.h"
#include "analysis/SummaryJob.h"

namespace {

using namespace k7;

bench::Cost Summarise(const SourceSamples& source, std::shared_ptr<WaveSummary>& summary) {
  return bench::Measure([&] {
    summary = std::make_shared<WaveSummary>(source.Layout, source.FrameCount);
    SummariseSource(source, *summary);
  });
}

}  // namespace

int main(int argc, char** argv) {
  constexpr std::uint64_t kCachedBytes = 1ull << 30;
  constexpr std::uint64_t kLongBytes = (4ull << 30) - 4;  // the largest a header can state
  const PcmLayout stereo16{2, 2, 4};
  constexpr std::int64_t kDataStart = 44;

  test::TempDir dir;
  const std::string cached = dir.File("cached.wav");
  bench::WriteLargeWave(cached, kCachedBytes);
  bench::WarmCache(cached);
  const SourceSamples source{cached, kDataStart, static_cast<std::int64_t>(kCachedBytes / 4), stereo16};
  std::shared_ptr<WaveSummary> summary;
  bench::Series cachedCosts;
  const int rounds = bench::Rounds(argc, argv);
  for (int round = 0; round < rounds; ++round) cachedCosts.Add(Summarise(source, summary));
  std::cout << rounds << " rounds; summary of 1 GiB cached 16-bit stereo: " << bench::Describe(cachedCosts) << " ("
            << kCachedBytes / cachedCosts.MinWall() / 1e9 << " GB/s at best; goal 0.5 s)\n";
  std::filesystem::remove(cached);

  const std::string sparse = dir.File("long.wav");
  bench::WriteLargeWave(sparse, kLongBytes, true);
  const long rssBefore = bench::PeakRssKiB();
  std::shared_ptr<WaveSummary> longSummary;
  const double longSeconds =
      Summarise({sparse, kDataStart, static_cast<std::int64_t>(kLongBytes / 4), stereo16}, longSummary).wall;
  const long rssGrowth = bench::PeakRssKiB() - rssBefore;
  std::cout << "summary of a 4 GiB sparse source: " << longSeconds << " s, summary " << longSummary->MemoryBytes() / 1048576.0
            << " MiB, peak memory growth " << rssGrowth / 1024.0 << " MiB (goal: under 40 MiB)\n";
  return 0;
}
