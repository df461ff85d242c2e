// random.h: the kit's one pseudo-random generator, shared by level generation, particles,
// stars, sound pitch and new identities. Its order of draws decides the levels a seed gives.
#pragma once

#include <cstdint>

namespace zolt {

// Asks Reseed / SeedRnd for a seed taken from the clock.
inline constexpr int kClockSeed = -37171650;

inline uint32_t Seed = 1234;     // generator state
inline int ZOLT_Seed = 123456;   // the seed last given to Reseed / SeedRnd (a record only)

// Puts the generator back to its start-up state (see ResetKit in kit/reset.h).
inline void ResetRandomGlobals() {
  Seed = 1234;
  ZOLT_Seed = 123456;
}

// One step of the generator: r in [0, 1) with 24 bits, exact in both float and double. Code
// whose results must not depend on float rounding (the level generator) uses r directly and
// does its arithmetic in double. Inline: level generation takes tens of thousands of draws.
// One step of the state; unsigned arithmetic wraps modulo 2^32, the generator's modulus.
inline constexpr uint32_t StepSeed(uint32_t state) { return state * 1664525u + 1013904223u; }
// The 24 bits a state yields: r = DrawBits(state) / 2^24.
inline constexpr uint32_t DrawBits(uint32_t state) { return state >> 8; }
inline constexpr double kDrawScale = 1.0 / 16777216.0;

inline double NextRandom() {
  Seed = StepSeed(Seed);
  return static_cast<double>(DrawBits(Seed)) * kDrawScale;
}

float Rnd();                        // r
float Rnd(float range);             // r * range
float Rnd(float low, float high);   // low + r * (high - low)
// floor(low + r * (high + 0.99f - low)) with the sum and product in double: low..high
// inclusive for whole numbers (the top value a little less often). Results beyond the int
// range are clamped to it.
int Rand(double low, double high);
int Rand(double high);  // Rand(0, high)
// Restarts the generator: the state becomes seed advanced by 21 steps. kClockSeed takes the
// seed from Millisecs() instead.
void Reseed(int seed);
void SeedRnd(int seed);  // the same as Reseed

}  // namespace zolt
