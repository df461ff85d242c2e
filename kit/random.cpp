// random.cpp: the kit's linear congruential generator (32-bit state, 24-bit results).
#include "kit/random.h"

#include <climits>
#include <cmath>

#include "app/app.h"

namespace zolt {
namespace {

constexpr int kWarmUpSteps = 21;

int ClampToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(value);
}

}  // namespace

float Rnd() { return static_cast<float>(NextRandom()); }
float Rnd(float range) { return static_cast<float>(NextRandom() * range); }
float Rnd(float low, float high) { return static_cast<float>(low + NextRandom() * (high - low)); }

int Rand(double low, double high) {
  // 0.99f widens the range so that high itself comes up; it is the single-precision value
  // (0.990000009...) on purpose, since the levels a seed gives depend on it.
  const double r = NextRandom();
  return ClampToInt(std::floor(low + r * (high + static_cast<double>(0.99f) - low)));
}

int Rand(double high) { return Rand(0, high); }

void Reseed(int seed) {
  ZOLT_Seed = seed;
  if (seed == kClockSeed) {
    seed = app::Millisecs();
    ZOLT_Seed = seed;
  }
  Seed = static_cast<uint32_t>(seed);  // negative seeds wrap modulo 2^32
  for (int i = 0; i < kWarmUpSteps; ++i) NextRandom();
}

void SeedRnd(int seed) { Reseed(seed); }

}  // namespace zolt
