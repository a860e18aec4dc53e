// Silence detection with its defaults (the threshold measured from the noise floor) over a cached
// 1 GiB 16-bit stereo source of tones and pauses (goal: at most 0.5 s), for the given number of
// rounds (9 by default), with the peak memory, which grows only by the block levels the floor
// needs (400 bytes a second of sound).
#include <iostream>

#include "BenchSupport.h"
#include "analysis/SilenceScan.h"
#include "support/SoundRecipe.h"

int main(int argc, char** argv) {
  using namespace k7;
  constexpr std::uint64_t kDataBytes = 1ull << 30;

  // Half a minute: 27 s of tone over a -60 dB floor, then 3 s of the floor alone.
  const test::Bytes pattern =
      test::RecipeSamples({{test::Tone(27000, -12), test::Quiet(3000)}, 44100, 2, 16, -60});
  test::TempDir dir;
  const std::string source = dir.File("source.wav");
  bench::WriteLargeWave(source, kDataBytes, false, pattern);
  bench::WarmCache(source);
  const long rssBefore = bench::PeakRssKiB();

  bench::Series detection;
  std::size_t segments = 0;
  const int rounds = bench::Rounds(argc, argv);
  for (int round = 0; round < rounds; ++round) {
    SilenceScanResult result;
    detection.Add(bench::Measure([&] { result = ScanForSilence(source, SilenceParameters{}); }));
    if (result.Status != SilenceScanStatus::Done) return 1;
    segments = result.Report.Segments.size();
  }
  std::cout << rounds << " rounds; silence detection over 1 GiB: " << bench::Describe(detection) << " ("
            << kDataBytes / detection.MinWall() / (1 << 20) << " MiB/s at best), " << segments << " segments\n";
  std::cout << "peak memory: " << bench::PeakRssKiB() << " KiB (before the detection: " << rssBefore << " KiB)\n";
  return 0;
}
