// random_test.cpp: the kit's generator: its sequence, restarts and the ranges of Rand and Rnd.
#include "kit/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "app/app.h"
#include "host/headless_game.h"

namespace {

// Sets the state so that the next step yields the 24-bit value n (r = n / 2^24), by running
// one step of the generator backwards.
void NextDrawIs(uint32_t n) {
  constexpr uint32_t kInverseMultiplier = 4276115653u;  // 1664525 * this == 1 mod 2^32
  const uint32_t next = n << 8;
  zolt::Seed = (next - 1013904223u) * kInverseMultiplier;
}

constexpr uint32_t kTopDraw = (1u << 24) - 1;  // r = 1 - 2^-24, the largest value

}  // namespace

TEST(Random, ReseedGivesTheKnownSequence) {
  // Values computed independently from the generator's definition.
  zolt::Reseed(10410);
  EXPECT_EQ(zolt::ZOLT_Seed, 10410);
  EXPECT_EQ(zolt::Seed, 3179836501u);
  EXPECT_EQ(zolt::NextRandom(), 2533603760u / 256 / 16777216.0);
  EXPECT_FLOAT_EQ(zolt::Rnd(), 0.5226364731788635f);
  EXPECT_FLOAT_EQ(zolt::Rnd(), 0.742202639579773f);

  zolt::SeedRnd(-5);  // negative seeds wrap modulo 2^32
  EXPECT_EQ(zolt::ZOLT_Seed, -5);
  EXPECT_EQ(zolt::Seed, 298157058u);
}

TEST(Random, ClockSeedTakesMillisecs) {
  ZuHeadlessGame host;
  app::_game = &host;
  host.now = 12.345;
  zolt::Reseed(zolt::kClockSeed);
  EXPECT_EQ(zolt::ZOLT_Seed, 12345);
  const uint32_t fromClock = zolt::Seed;
  zolt::Reseed(12345);
  EXPECT_EQ(zolt::Seed, fromClock);
  app::_game = nullptr;
}

TEST(Random, RandAtItsEdges) {
  struct Case {
    double low, high;
    uint32_t draw;
    int expected;
  };
  const Case cases[] = {
      {0, 7, 0, 0},
      {0, 7, kTopDraw, 7},                 // the top value is reachable
      {0, 1, 1u << 23, 0},                 // r = 0.5 < 1 / 1.99: still the low value
      {0, 1, 8430762, 1},                  // first r with r * 1.99 >= 1
      {0, 1, 8430761, 0},
      {4, 26.666666, kTopDraw, 27},        // a high that is not whole rounds up by 0.99
      {4, -10, 1u << 23, -3},              // 4 - 6.505: floored, not truncated
      {-3, -1, 0, -3},
      {0, 1e12, kTopDraw, INT_MAX},        // beyond int: clamped, not undefined
      {-1e12, 0, 0, INT_MIN},
  };
  for (const Case& c : cases) {
    NextDrawIs(c.draw);
    EXPECT_EQ(zolt::Rand(c.low, c.high), c.expected) << c.low << ".." << c.high << " draw " << c.draw;
  }
  NextDrawIs(kTopDraw);
  EXPECT_EQ(zolt::Rand(5), 5);  // one argument means Rand(0, high)
}

TEST(Random, RndRanges) {
  NextDrawIs(0);
  EXPECT_EQ(zolt::Rnd(-2.5f, 2.5f), -2.5f);
  NextDrawIs(kTopDraw);
  const float top = zolt::Rnd(360);
  EXPECT_LT(top, 360.0f);
  EXPECT_GT(top, 359.99f);
  NextDrawIs(1u << 23);
  EXPECT_EQ(zolt::Rnd(), 0.5f);
  NextDrawIs(1u << 22);
  EXPECT_EQ(zolt::Rnd(10, 20), 12.5f);
}
