// random.cpp: the kit's linear congruential generator.
#include "kit/random.h"

#include <cmath>

#include "app/app.h"

namespace zolt {

double NextRandom() {
  Seed = Seed * 1664525u + 1013904223u;
  return static_cast<double>(Seed >> 8) / 16777216.0;
}

float Rnd() { return static_cast<float>(NextRandom()); }
float Rnd(float range) { return static_cast<float>(NextRandom() * range); }
float Rnd(float low, float high) { return static_cast<float>(low + NextRandom() * (high - low)); }

int Rand(double low, double high) {
  // 0.99 is the single-precision constant; the arithmetic is carried out in double.
  const double r = NextRandom();
  return static_cast<int>(std::floor(low + r * (high + static_cast<double>(0.99f) - low)));
}

int Rand(double high) { return Rand(0, high); }

void Reseed(int seed) {
  ZOLT_Seed = seed;
  if (seed == kClockSeed) {
    seed = app::Millisecs();
    ZOLT_Seed = seed;
  }
  Seed = static_cast<uint32_t>(seed);
  for (int i = 0; i < 21; ++i) Seed = Seed * 1664525u + 1013904223u;
}

void SeedRnd(int seed) { Reseed(seed); }

}  // namespace zolt
