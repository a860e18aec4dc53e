#pragma once
// Recordings of known truth for silence detection, made at test time: speech from espeak-ng and
// music-like tracks from sox's synth, laid out with gaps of known length and mixed with the
// faults of real recordings (pink noise, mains hum, tape hiss, record crackle), every random
// part seeded so that each run makes the same file.

#include <cstdint>
#include <string>
#include <vector>

#include "support/WaveFixture.h"

namespace k7::test {

// Samples in [-1, 1], `channels` interleaved.
struct Material {
  std::uint32_t sampleRate = 22050;
  int channels = 1;
  std::vector<double> samples;

  struct Track {
    std::int64_t startMs;  // where the track's sound starts and ends, above -60 dBFS
    std::int64_t endMs;
  };
  std::vector<Track> tracks;

  std::int64_t Frames() const { return static_cast<std::int64_t>(samples.size()) / channels; }
  void AppendSilence(std::int64_t ms);
  // Appends a sound as a track of its own, or, with `join`, as part of the last track.
  void AppendTrack(const std::vector<double>& sound, bool join = false);
  // Appends a sound that belongs to no track (a cough, a page turn in a gap).
  void AppendNoTrack(const std::vector<double>& sound);

  // Mixed in everywhere, or from `fromMs` on; levels are RMS in dBFS (a full-scale sine is -3 dB).
  void AddPinkNoise(double rmsDb, std::uint32_t seed, std::int64_t fromMs = 0);
  void AddWhiteNoise(double rmsDb, std::uint32_t seed, std::int64_t fromMs = 0);
  // White noise whose level wanders `swingDb` either side of `rmsDb` and back every `periodMs`.
  void AddDriftingHiss(double rmsDb, double swingDb, double periodMs, std::uint32_t seed);
  void AddHum(double hz, double rmsDb);
  // Pops about `perSecond` times a second, each a few milliseconds long with a peak between
  // -40 dBFS and `loudestDb`.
  void AddCrackle(double perSecond, double loudestDb, std::uint32_t seed);

  // As 16-bit PCM.
  void WriteWave(const std::string& path) const;
};

// Speech of `text` (espeak-ng's SSML allowed) at `sampleRate`, mono; empty when espeak-ng or
// sox is missing.
std::vector<double> Speech(const TempDir& dir, const std::string& text, std::uint32_t sampleRate);

// sox -n ... synth `synthArguments`, as `channels` channels at `sampleRate`.
std::vector<double> Synth(const TempDir& dir, const std::string& synthArguments, std::uint32_t sampleRate,
                          int channels);

// A music-like piece of `seconds` (seeded choice of notes): a chord with tremolo, plucked
// notes, a quiet passage 20 dB down and the chord again, faded in over 0.1 s and out over
// `fadeOutMs`.
std::vector<double> MusicLikeTrack(const TempDir& dir, std::uint32_t seed, double seconds, std::int64_t fadeOutMs,
                                   std::uint32_t sampleRate, int channels);

}  // namespace k7::test
