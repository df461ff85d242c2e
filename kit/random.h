// random.h: the kit's one pseudo-random generator, shared by level generation, particles,
// stars, sound pitch and new identities. Its order of draws decides the levels a seed gives.
#pragma once

#include <cstdint>

namespace zolt {

// Asks Reseed / SeedRnd for a seed taken from the clock.
inline constexpr int kClockSeed = -37171650;

inline uint32_t Seed = 1234;     // generator state
inline int ZOLT_Seed = 123456;   // the seed last given to Reseed / SeedRnd

// One step of the generator: r in [0, 1) with 24 bits.
double NextRandom();

float Rnd();
float Rnd(float range);
float Rnd(float low, float high);
// low..high inclusive for whole numbers (the top value a little less often).
int Rand(double low, double high);
int Rand(double high);
void Reseed(int seed);
void SeedRnd(int seed);

}  // namespace zolt
