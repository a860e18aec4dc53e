/*
 * Builds test recordings as interleaved doubles and converts them to 16-bit only in WriteWave.
 * Speech, Synth and MusicLikeTrack get their sounds by running external tools and reading back raw
 * samples; the Append methods lay these out and note where each track is heard. The noise methods
 * mix over whatever samples exist when they are called, so they belong after the layout, and they
 * leave the noted track times alone.
 */
#include "support/RecordingMaterial.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>

namespace k7::test {
namespace {

constexpr double kEdgeLevel = 0.001;  // -60 dBFS: where a track's sound starts and ends

// Amplitude ratio, not power: -20 dB gives 0.1 and -60 dB gives 0.001.
double FromDb(double db) { return std::pow(10.0, db / 20); }

// Within single quotes the shell treats everything as plain text, so only a quote needs care: it
// closes the string, adds an escaped quote and opens it again. it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// 16-bit signed little-endian samples as [-1, 1].
std::vector<double> ReadRaw16(const std::string& path) {
  const Bytes bytes = ReadFile(path);
  std::vector<double> samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // The cast to 16 bits restores the sign: bytes 00 80 join to 32768, become -32768 and give
    // -1.0. An odd last byte is dropped by the halved count.
    samples[i] = static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8) / 32768.0;
  }
  return samples;
}

// Adds `noise` scaled to the RMS level, measured over the noise itself, from sample `first` on.
void MixAtRms(std::vector<double>& samples, std::vector<double> noise, double rmsDb, std::size_t first = 0) {
  double sum = 0;
  for (std::size_t i = first; i < noise.size(); ++i) sum += noise[i] * noise[i];
  // Measured from `first` on, so the level holds for the part that is mixed in. The inner min
  // keeps the unsigned subtraction from wrapping when `first` lies past the end, in which case the
  // loop below adds nothing.
  const double scale =
      FromDb(rmsDb) / std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, noise.size() - std::min(first, noise.size()))));
  for (std::size_t i = first; i < samples.size(); ++i) samples[i] += noise[i] * scale;
}

}  // namespace

void Material::AppendSilence(std::int64_t ms) {
  // Dividing before multiplying by channels keeps the length to whole frames: 10 ms at 22050 Hz is
  // 220 frames, or 440 samples in stereo.
  samples.resize(samples.size() + static_cast<std::size_t>(ms * sampleRate / 1000 * channels), 0.0);
}

void Material::AppendTrack(const std::vector<double>& sound, bool join) {
  // Taken before the insert, since the track's times are counted from the old end of the
  // recording.
  const std::int64_t first = Frames();
  samples.insert(samples.end(), sound.begin(), sound.end());
  std::int64_t start = -1;
  std::int64_t end = -1;
  for (std::size_t i = 0; i < sound.size(); ++i) {
    // One channel reaching the edge level is enough for its frame to count as sound.
    if (std::abs(sound[i]) < kEdgeLevel) continue;
    const auto frame = static_cast<std::int64_t>(i) / channels;
    if (start < 0) start = frame;
    // One past the last audible frame, so the end is exclusive.
    end = frame + 1;
  }
  // A sound that stays below the edge level is still appended, but adds no track and extends none.
  if (start < 0) return;
  const Track track{(first + start) * 1000 / sampleRate, (first + end) * 1000 / sampleRate};
  // Joining moves only the end, so a gap appended between the two parts falls inside the track.
  // With no track yet, the sound starts one.
  if (join && !tracks.empty()) {
    tracks.back().endMs = track.endMs;
  } else {
    tracks.push_back(track);
  }
}

void Material::AppendNoTrack(const std::vector<double>& sound) { samples.insert(samples.end(), sound.begin(), sound.end()); }

void Material::AddPinkNoise(double rmsDb, std::uint32_t seed, std::int64_t fromMs) {
  std::mt19937 random(seed);
  std::normal_distribution<double> white;
  std::vector<double> noise(samples.size());
  // Paul Kellet's filter over white noise, one state per channel.
  std::vector<std::array<double, 7>> state(static_cast<std::size_t>(channels));
  // Noise is made for the whole recording even when fromMs is later, so the filter is already
  // running where the mix begins, and a later start does not shift the random sequence.
  for (std::size_t i = 0; i < noise.size(); ++i) {
    auto& b = state[i % static_cast<std::size_t>(channels)];
    const double w = white(random);
    b[0] = 0.99886 * b[0] + w * 0.0555179;
    b[1] = 0.99332 * b[1] + w * 0.0750759;
    b[2] = 0.96900 * b[2] + w * 0.1538520;
    b[3] = 0.86650 * b[3] + w * 0.3104856;
    b[4] = 0.55000 * b[4] + w * 0.5329522;
    b[5] = -0.7616 * b[5] - w * 0.0168980;
    noise[i] = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
    // Set after the sum has used it, so this term reaches the output one sample late on its
    // channel.
    b[6] = w * 0.115926;
  }
  MixAtRms(samples, std::move(noise), rmsDb, static_cast<std::size_t>(fromMs * sampleRate / 1000 * channels));
}

void Material::AddWhiteNoise(double rmsDb, std::uint32_t seed, std::int64_t fromMs) {
  std::mt19937 random(seed);
  std::normal_distribution<double> white;
  std::vector<double> noise(samples.size());
  // The same seed gives the same values, so separate layers of noise need different seeds to be
  // independent.
  for (double& v : noise) v = white(random);
  MixAtRms(samples, std::move(noise), rmsDb, static_cast<std::size_t>(fromMs * sampleRate / 1000 * channels));
}

void Material::AddDriftingHiss(double rmsDb, double swingDb, double periodMs, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> white;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double ms = static_cast<double>(i / static_cast<std::size_t>(channels)) * 1000 / sampleRate;
    // The level is set sample by sample and not measured afterwards. With rmsDb -50, swingDb 6 and
    // a 4000 ms period it is -44 dB at 1000 ms, -56 dB at 3000 ms and -50 dB again at 4000 ms.
    samples[i] += white(random) * FromDb(rmsDb + swingDb * std::sin(2 * std::numbers::pi * ms / periodMs));
  }
}

void Material::AddHum(double hz, double rmsDb) {
  // A sine's peak is √2 times its RMS: -40 dB RMS needs an amplitude of about 0.0141.
  const double amplitude = FromDb(rmsDb) * std::numbers::sqrt2;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Time is counted in frames, so the hum is in phase on every channel.
    const double t = static_cast<double>(i / static_cast<std::size_t>(channels)) / sampleRate;
    samples[i] += amplitude * std::sin(2 * std::numbers::pi * hz * t);
  }
}

void Material::AddCrackle(double perSecond, double loudestDb, std::uint32_t seed) {
  std::mt19937 random(seed);
  // Exponential gaps average 1 / perSecond seconds, so perSecond must be above zero; loudestDb
  // must not be below the -40 that opens the peak range. All the draws share one generator, so
  // reordering them changes the file a seed makes.
  std::exponential_distribution<double> interval(perSecond);
  std::uniform_real_distribution<double> peakDb(-40.0, loudestDb);
  std::uniform_real_distribution<double> decayMs(0.2, 0.8);
  std::bernoulli_distribution negative(0.5);
  const double seconds = static_cast<double>(Frames()) / sampleRate;
  for (double t = interval(random); t < seconds; t += interval(random)) {
    const double peak = FromDb(peakDb(random)) * (negative(random) ? -1 : 1);
    const double decay = decayMs(random) * sampleRate / 1000;
    const auto first = static_cast<std::int64_t>(t * sampleRate);
    // A sharp edge ringing down over a few milliseconds, the same on every channel.
    for (std::int64_t k = 0; k < static_cast<std::int64_t>(6 * decay) + 2 && first + k < Frames(); ++k) {
      const double value = peak * std::exp(-static_cast<double>(k) / decay) * (k % 2 == 0 ? 1 : -0.6);
      for (int c = 0; c < channels; ++c) samples[static_cast<std::size_t>((first + k) * channels + c)] += value;
    }
  }
}

void Material::WriteWave(const std::string& path) const {
  WaveRecipe wave;
  wave.channels = static_cast<std::uint16_t>(channels);
  wave.sampleRate = sampleRate;
  wave.bitsPerSample = 16;
  for (const double v : samples) {
    // Mixing can push sums past full scale, and they are held there instead of wrapping to the
    // other sign; even exactly 1.0 gives 32768 and is held at 32767.
    const auto level = static_cast<std::int16_t>(std::clamp(std::lround(v * 32768.0), -32768L, 32767L));
    PutLe16(wave.data, static_cast<std::uint16_t>(level));
  }
  WriteFile(path, BuildWave(wave));
}

std::vector<double> Speech(const TempDir& dir, const std::string& text, std::uint32_t sampleRate) {
  const std::string spoken = dir.File("spoken.wav");
  const std::string raw = dir.File("spoken.raw");
  // The && makes a failure of either tool show in the exit status. The file names are fixed, so a
  // later call with the same dir overwrites them, which does no harm to samples already read into
  // memory.
  const std::string command = "espeak-ng -m -w " + Quoted(spoken) + " " + Quoted(text) + " && sox " + Quoted(spoken) +
                              " -t s16 -c 1 -r " + std::to_string(sampleRate) + " " + Quoted(raw);
  if (std::system(command.c_str()) != 0) return {};
  return ReadRaw16(raw);
}

std::vector<double> Synth(const TempDir& dir, const std::string& synthArguments, std::uint32_t sampleRate,
                          int channels) {
  const std::string raw = dir.File("synth.raw");
  // synthArguments is left unquoted so that the shell splits it into words; it can carry further
  // effects after the synth, such as tremolo or vol.
  const std::string command = "sox -n -t s16 -c " + std::to_string(channels) + " -r " + std::to_string(sampleRate) +
                              " " + Quoted(raw) + " synth " + synthArguments;
  if (std::system(command.c_str()) != 0) return {};
  return ReadRaw16(raw);
}

std::vector<double> MusicLikeTrack(const TempDir& dir, std::uint32_t seed, double seconds, std::int64_t fadeOutMs,
                                   std::uint32_t sampleRate, int channels) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> semitone(0, 12);
  // Equal-tempered steps up from 110 Hz: 7 semitones give about 164.8 Hz and 12 give 220 Hz.
  const auto note = [&] { return std::to_string(110.0 * std::pow(2.0, semitone(random) / 12.0)); };
  const auto part = [&](double share) { return std::to_string(seconds * share); };
  const std::string root = note();
  // Drawn from the same range as root, so the interval between the two varies with the seed and
  // can be a unison.
  const std::string fifth = note();
  std::vector<double> track;
  // The shares add up to 1, so the pieces together last `seconds`. A piece that Synth could not
  // make is empty and just shortens the track.
  for (const std::string& arguments :
       {part(0.35) + " sine " + root + " sine " + fifth + " tremolo 3 40 vol 0.4",
        part(0.25) + " pluck " + note() + " pluck " + note() + " vol 0.6",
        part(0.15) + " sine " + root + " sine " + fifth + " vol 0.04",
        part(0.25) + " sine " + root + " sine " + fifth + " tremolo 5 20 vol 0.4"}) {
    const std::vector<double> piece = Synth(dir, arguments, sampleRate, channels);
    track.insert(track.end(), piece.begin(), piece.end());
  }
  const auto frames = static_cast<std::int64_t>(track.size()) / channels;
  const std::int64_t fadeIn = sampleRate / 10;
  const std::int64_t fadeOut = fadeOutMs * sampleRate / 1000;
  for (std::int64_t frame = 0; frame < frames; ++frame) {
    double gain = 1.0;
    if (frame < fadeIn) gain = std::sin(std::numbers::pi / 2 * static_cast<double>(frame) / fadeIn);
    // Multiplies the gain so that both fades apply where they overlap in a short piece. With
    // fadeOutMs 0 the test never holds, as at least one frame remains, so there is no division by
    // zero.
    if (frames - frame < fadeOut) gain *= std::sin(std::numbers::pi / 2 * static_cast<double>(frames - frame) / fadeOut);
    for (int c = 0; c < channels; ++c) track[static_cast<std::size_t>(frame * channels + c)] *= gain;
  }
  return track;
}

}  // namespace k7::test
