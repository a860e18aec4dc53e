#include "app/DemoSound.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Timing.h"

namespace k7 {
namespace {

constexpr std::int32_t kPadMs = 250;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

enum class Kind { Tone, Voice, Chime };

struct Sound {
  Kind kind;
  std::int32_t startMs;
  std::int32_t endMs;
  double frequency;  // the tone's, the voice's pitch, or the chime's lower partial
  double pan;        // -1 left only, 0 both alike, 1 right only
  const char* title;
};

// Silences of two seconds or a little more between the sounds: longer than the 1.5 s that cuts
// a detection.
constexpr Sound kSounds[] = {
    {Kind::Tone, 1000, 3000, 440.0, -0.4, "tone_440Hz"},
    {Kind::Voice, 5000, 8120, 120.0, 0.0, "voice_low"},
    {Kind::Tone, 10200, 12200, 660.0, 0.4, "tone_660Hz"},
    {Kind::Voice, 14200, 17320, 210.0, 0.0, "voice_high"},
    {Kind::Chime, 19400, 21400, 880.0, 0.0, "chime"},
};
constexpr std::int32_t kLengthMs = 22400;

// A syllable of a voice: where it sits within the sound and the two resonances of its vowel.
struct Syllable {
  double startS;
  double lengthS;
  double formant1;
  double formant2;
};
// Words of two or three syllables with short breaks: no break reaches a cutting silence.
constexpr Syllable kSyllables[] = {
    {0.00, 0.22, 730, 1090}, {0.26, 0.18, 270, 2290}, {0.48, 0.30, 570, 840},
    {1.05, 0.25, 530, 1840}, {1.34, 0.20, 300, 870},  {1.86, 0.24, 660, 1720},
    {2.14, 0.18, 390, 1990}, {2.36, 0.34, 730, 1090}, {2.90, 0.22, 440, 1020},
};

constexpr double kNoiseFloor = 0.0003;  // about -70 dBFS, as a quiet room records

// A noise value in [-1, 1) from the frame and channel alone.
double Noise(std::int64_t frame, int channel) {
  std::uint64_t x = static_cast<std::uint64_t>(frame) * 2 + static_cast<std::uint64_t>(channel);
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return static_cast<double>(x >> 11) / static_cast<double>(1ULL << 52) - 1.0;
}

// Rises and falls over `edge` seconds at both ends of a stretch of `length` seconds.
double Fade(double t, double length, double edge) {
  return std::clamp(std::min(t, length - t) / edge, 0.0, 1.0);
}

double Tone(const Sound& sound, double t) {
  const double length = (sound.endMs - sound.startMs) / 1000.0;
  return 0.5 * Fade(t, length, 0.02) * std::sin(kTwoPi * sound.frequency * t);
}

double Chime(const Sound& sound, double t) {
  const double decay = std::exp(-2.5 * t) * Fade(t, (sound.endMs - sound.startMs) / 1000.0, 0.005);
  return 0.45 * decay *
         (std::sin(kTwoPi * sound.frequency * t) + 0.5 * std::sin(kTwoPi * sound.frequency * 1.5 * t));
}

// Harmonics of a pitch that falls through each syllable, weighted by two vowel resonances, and
// a hiss at each syllable's onset, as a consonant.
double Voice(const Sound& sound, double t, std::int64_t frame) {
  for (const Syllable& syllable : kSyllables) {
    const double s = t - syllable.startS;
    if (s < 0 || s >= syllable.lengthS) continue;
    const double glide = -0.15 * sound.frequency / syllable.lengthS;  // Hz per second
    const double phase = kTwoPi * (sound.frequency * s + 0.5 * glide * s * s);
    const double pitch = sound.frequency + glide * s;
    double voiced = 0.0;
    for (int harmonic = 1; harmonic * pitch < 4000.0; ++harmonic) {
      const double f = harmonic * pitch;
      const double weight = std::exp(-std::pow((f - syllable.formant1) / 150.0, 2)) +
                            0.6 * std::exp(-std::pow((f - syllable.formant2) / 200.0, 2)) + 0.02;
      voiced += weight * std::sin(harmonic * phase);
    }
    const double hiss = s < 0.04 ? 0.15 * Noise(frame, 0) : 0.0;
    return 0.12 * Fade(s, syllable.lengthS, 0.03) * voiced + hiss;
  }
  return 0.0;
}

std::int16_t ToSample(double value) {
  return static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0, 32767.0 / 32768.0) * 32768.0));
}

}  // namespace

std::int64_t DemoFrames() { return MsToFramesDown(kLengthMs, kDemoSampleRate); }

std::vector<DemoSegment> DemoSegments() {
  std::vector<DemoSegment> segments;
  for (const Sound& sound : kSounds) segments.push_back({sound.startMs - kPadMs, sound.endMs + kPadMs, sound.title});
  return segments;
}

void RenderDemo(std::int64_t firstFrame, std::span<std::int16_t> block) {
  for (std::size_t i = 0; i + 1 < block.size(); i += kDemoChannels) {
    const std::int64_t frame = firstFrame + static_cast<std::int64_t>(i / kDemoChannels);
    double value = 0.0;
    double pan = 0.0;
    for (const Sound& sound : kSounds) {
      const std::int64_t start = MsToFramesDown(sound.startMs, kDemoSampleRate);
      const std::int64_t end = MsToFramesDown(sound.endMs, kDemoSampleRate);
      if (frame < start || frame >= end) continue;
      const double t = static_cast<double>(frame - start) / kDemoSampleRate;
      switch (sound.kind) {
        case Kind::Tone: value = Tone(sound, t); break;
        case Kind::Voice: value = Voice(sound, t, frame); break;
        case Kind::Chime: value = Chime(sound, t); break;
      }
      pan = sound.pan;
    }
    block[i] = ToSample(value * std::min(1.0, 1.0 - pan) + kNoiseFloor * Noise(frame, 0));
    block[i + 1] = ToSample(value * std::min(1.0, 1.0 + pan) + kNoiseFloor * Noise(frame, 1));
  }
}

}  // namespace k7
