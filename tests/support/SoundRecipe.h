#pragma once
// Wave sources of known structure for silence detection: stretches of tone, noise or digital
// silence, each of a given length and level, with the true edges of every sound known.

#include <cstdint>
#include <string>
#include <vector>

#include "support/WaveFixture.h"

namespace k7::test {

struct Stretch {
  enum class Kind { Silence, Tone, Noise };
  Kind kind = Kind::Silence;
  std::int32_t ms = 0;
  double levelDb = -6.0;  // peak level of a tone, bound of a noise
};

inline Stretch Quiet(std::int32_t ms) { return {Stretch::Kind::Silence, ms, 0}; }
inline Stretch Tone(std::int32_t ms, double levelDb = -6.0) { return {Stretch::Kind::Tone, ms, levelDb}; }
inline Stretch Noise(std::int32_t ms, double levelDb) { return {Stretch::Kind::Noise, ms, levelDb}; }

struct SoundRecipe {
  std::vector<Stretch> stretches;
  std::uint32_t sampleRate = 44100;
  std::uint16_t channels = 2;
  std::uint16_t bitsPerSample = 16;
  double floorDb = -200.0;  // noise added everywhere; below -150 none
};

// The sample bytes, and the whole wave file.
Bytes RecipeSamples(const SoundRecipe& recipe);
Bytes RecipeWave(const SoundRecipe& recipe);

// Where each tone or noise stretch starts and ends, in milliseconds from the start.
struct SoundEdges {
  std::int32_t startMs;
  std::int32_t endMs;
};
std::vector<SoundEdges> RecipeSounds(const SoundRecipe& recipe);

}  // namespace k7::test
