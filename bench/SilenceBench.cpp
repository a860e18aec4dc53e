// Silence detection with its defaults (the threshold measured from the noise floor) over a cached
// 1 GiB stereo source of tones and pauses, 16-bit, 24-bit, 32-bit and 32-bit float (goal: at most
// 0.5 s each), for the given number of rounds (9 by default), with the peak memory, which grows
// only by the block levels the floor needs (800 bytes a second of sound). Each format runs in a
// process of its own, so that each peak memory is its own: `silence_bench [ROUNDS] [FORMAT]`.
#include <cstring>
#include <iostream>
#include <string>

#include "BenchSupport.h"
#include "analysis/SilenceScan.h"
#include "support/SoundRecipe.h"

namespace {

using namespace k7;

constexpr std::uint64_t kDataBytes = 1ull << 30;
const char* const kFormats[] = {"16", "24", "32", "float"};

// One second of 440 Hz (a whole number of cycles) or of the floor alone, over a -60 dB floor.
test::Bytes Second(bool tone, int bits, bool isFloat) {
  const std::vector<test::Stretch> stretches = {tone ? test::Tone(1000, -12) : test::Quiet(1000)};
  test::Bytes bytes = test::RecipeSamples({stretches, 44100, 2, static_cast<std::uint16_t>(bits), -60});
  if (isFloat) {
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
      std::int32_t sample = 0;
      std::memcpy(&sample, bytes.data() + at, 4);
      const float value = static_cast<float>(sample / 2147483648.0);
      std::memcpy(bytes.data() + at, &value, 4);
    }
  }
  return bytes;
}

// Half a minute over and over: 27 s of tone, then 3 s of the floor alone.
void WriteSource(const std::string& path, int bits, bool isFloat) {
  test::WaveRecipe recipe;
  recipe.bitsPerSample = static_cast<std::uint16_t>(bits);
  recipe.formatTag = isFloat ? 3 : 1;
  const test::Bytes header = test::BuildWaveHeader(recipe, kDataBytes);
  const test::Bytes tone = Second(true, bits, isFloat);
  const test::Bytes quiet = Second(false, bits, isFloat);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(header.data(), 1, header.size(), file);
  for (std::uint64_t done = 0, second = 0; done < kDataBytes; ++second) {
    const test::Bytes& piece = second % 30 < 27 ? tone : quiet;
    const std::uint64_t size = std::min<std::uint64_t>(piece.size(), kDataBytes - done);
    std::fwrite(piece.data(), 1, size, file);
    done += size;
  }
  std::fclose(file);
}

int RunFormat(const std::string& format, int rounds) {
  const bool isFloat = format == "float";
  const int bits = isFloat ? 32 : std::stoi(format);
  test::TempDir dir;
  const std::string source = dir.File("source.wav");
  WriteSource(source, bits, isFloat);
  bench::WarmCache(source);
  const long rssBefore = bench::PeakRssKiB();

  bench::Series detection;
  std::size_t segments = 0;
  for (int round = 0; round < rounds; ++round) {
    SilenceScanResult result;
    detection.Add(bench::Measure([&] { result = ScanForSilence(source, SilenceParameters{}); }));
    if (result.Status != SilenceScanStatus::Done) return 1;
    segments = result.Report.Segments.size();
  }
  std::cout << format << (isFloat ? "" : "-bit") << ": " << rounds << " rounds; silence detection over 1 GiB: "
            << bench::Describe(detection) << " (" << kDataBytes / detection.MinWall() / (1 << 20)
            << " MiB/s at best), " << segments << " segments; peak memory " << bench::PeakRssKiB()
            << " KiB (before the detection: " << rssBefore << " KiB)\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = bench::Rounds(argc, argv);
  if (argc > 2) return RunFormat(argv[2], rounds);
  int status = 0;
  for (const char* format : kFormats) {
    const std::string command = std::string("'") + argv[0] + "' " + std::to_string(rounds) + " " + format;
    if (std::system(command.c_str()) != 0) status = 1;
  }
  return status;
}
