/*
 * Turns a list of stretches into sample bytes, a wave file and the list of true sound edges.
 * RecipeSamples and RecipeSounds walk the same stretches separately, one counting frames and the
 * other milliseconds, so a new kind of stretch has to be handled in both. The random seed is
 * fixed, so a recipe gives the same bytes each time.
 */
#include "support/SoundRecipe.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace k7::test {
namespace {

constexpr double kToneHz = 440.0;

// Rounds down to whole frames: 1 ms at 44100 Hz is 44 frames, so many short stretches end slightly
// before their nominal time.
std::int64_t Frames(std::int32_t ms, std::uint32_t rate) { return std::int64_t{ms} * rate / 1000; }

// A sample in [-1, 1] stored at the recipe's width; 8-bit is unsigned.
void PutSample(Bytes& out, double value, int bits) {
  // At 16 bits this is 32768, and the clamp holds 1.0 at 32767, the highest level that fits.
  const double full = std::ldexp(1.0, bits - 1);
  const auto level = static_cast<std::int64_t>(std::clamp(std::lround(value * full), std::lround(-full),
                                                          std::lround(full - 1)));
  if (bits == 8) {
    // Moves -128..127 to 0..255, so silence is stored as 128.
    out.push_back(static_cast<std::uint8_t>(level + 128));
    return;
  }
  // Low byte first, one byte for each 8 bits: a 24-bit sample takes three.
  for (int shift = 0; shift < bits; shift += 8) out.push_back(static_cast<std::uint8_t>(level >> shift));
}

}  // namespace

Bytes RecipeSamples(const SoundRecipe& recipe) {
  std::mt19937 random(1234);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const double floor = recipe.floorDb < -150 ? 0.0 : std::pow(10.0, recipe.floorDb / 20);
  Bytes out;
  std::int64_t frame = 0;
  for (const Stretch& stretch : recipe.stretches) {
    const double amplitude = std::pow(10.0, stretch.levelDb / 20);
    const std::int64_t end = frame + Frames(stretch.ms, recipe.sampleRate);
    for (; frame < end; ++frame) {
      double value = 0;
      if (stretch.kind == Stretch::Kind::Tone) {
        // The phase follows the frame count of the whole recording, so two tones in a row join
        // without a jump in phase.
        value = amplitude * std::sin(2 * std::numbers::pi * kToneHz * frame / recipe.sampleRate);
      } else if (stretch.kind == Stretch::Kind::Noise) {
        // Drawn once per frame, so all channels carry the same noise, while the floor below is
        // drawn for each channel.
        value = amplitude * unit(random);
      }
      for (int channel = 0; channel < recipe.channels; ++channel) {
        // The draw is made even when floor is 0, so changing floorDb does not alter the noise
        // stretches.
        PutSample(out, value + floor * unit(random), recipe.bitsPerSample);
      }
    }
  }
  return out;
}

Bytes RecipeWave(const SoundRecipe& recipe) {
  WaveRecipe wave;
  wave.channels = recipe.channels;
  wave.sampleRate = recipe.sampleRate;
  wave.bitsPerSample = recipe.bitsPerSample;
  wave.data = RecipeSamples(recipe);
  return BuildWave(wave);
}

std::vector<SoundEdges> RecipeSounds(const SoundRecipe& recipe) {
  std::vector<SoundEdges> sounds;
  std::int32_t ms = 0;
  for (const Stretch& stretch : recipe.stretches) {
    // Neighbouring sounds are not merged: a 100 ms tone followed by a 50 ms noise gives 0 to 100
    // and 100 to 150.
    if (stretch.kind != Stretch::Kind::Silence) sounds.push_back({ms, ms + stretch.ms});
    ms += stretch.ms;
  }
  return sounds;
}

}  // namespace k7::test
