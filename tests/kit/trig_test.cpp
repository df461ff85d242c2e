// trig_test.cpp: the game's own sine and cosine: close to the exact values over every angle the
// game uses, exact where sin and cos are, and the same bits on every machine.
#include "kit/trig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>

namespace {

// Distance in units in the last place of `got` from the (more precise) reference.
double UlpError(double got, long double reference) {
  const double ulp = std::nextafter(std::fabs(got), std::numeric_limits<double>::infinity()) - std::fabs(got);
  return static_cast<double>(std::fabs(static_cast<long double>(got) - reference) / ulp);
}

uint64_t Bits(double x) {
  uint64_t b = 0;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

}  // namespace

// Every whole and half degree over four turns either way (the particles', enemies' and paddle's
// angles), and radians far beyond: within an ulp and a half of long double's sine and cosine
// (the C libraries promise under one; the game needs the same bits everywhere more than the
// last half ulp).
TEST(Trig, CloseToTheExactValues) {
  constexpr double kDegrees = std::numbers::pi / 180.0;
  double worst = 0;
  for (int halfDegrees = -2880; halfDegrees <= 2880; ++halfDegrees) {
    const double x = halfDegrees * 0.5 * kDegrees;
    SCOPED_TRACE(x);
    const long double lx = static_cast<long double>(x);
    const double s = zolt::Sine(x), c = zolt::Cosine(x);
    // Near a zero an ulp of the result is tiny; there the absolute error is what counts.
    if (std::fabs(s) > 1e-3) worst = std::max(worst, UlpError(s, std::sin(lx)));
    else EXPECT_NEAR(s, static_cast<double>(std::sin(lx)), 1e-18);
    if (std::fabs(c) > 1e-3) worst = std::max(worst, UlpError(c, std::cos(lx)));
    else EXPECT_NEAR(c, static_cast<double>(std::cos(lx)), 1e-18);
  }
  EXPECT_LE(worst, 1.5);
  for (double x : {1.0, 10.0, 100.0, 12345.678, 1e5, -7777.7}) {
    SCOPED_TRACE(x);
    EXPECT_LE(UlpError(zolt::Sine(x), std::sin(static_cast<long double>(x))), 2.0);
    EXPECT_LE(UlpError(zolt::Cosine(x), std::cos(static_cast<long double>(x))), 2.0);
  }
}

TEST(Trig, ExactWhereSineAndCosineAre) {
  EXPECT_EQ(Bits(zolt::Sine(0.0)), Bits(0.0));
  EXPECT_EQ(Bits(zolt::Sine(-0.0)), Bits(-0.0));  // the sign of zero is kept
  EXPECT_EQ(zolt::Cosine(0.0), 1.0);
  EXPECT_EQ(zolt::Sine(1e-300), 1e-300);  // sin x = x below an ulp
  EXPECT_TRUE(std::isnan(zolt::Sine(std::numeric_limits<double>::infinity())));
  EXPECT_TRUE(std::isnan(zolt::Cosine(std::numeric_limits<double>::quiet_NaN())));
  // The float forms round the double result once.
  EXPECT_EQ(zolt::Sine(0.5f), static_cast<float>(zolt::Sine(0.5)));
  EXPECT_EQ(zolt::Cosine(2.0f), static_cast<float>(zolt::Cosine(2.0)));
}

// The bits of many results, folded into one number: the value this machine computes must be
// the one every machine computes (the browser build runs this test under Node.js). It changes
// only when the functions themselves change.
TEST(Trig, TheSameBitsOnEveryMachine) {
  uint64_t h = 1469598103934665603ull;
  auto fold = [&h](uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= (v >> (8 * i)) & 0xff;
      h *= 1099511628211ull;
    }
  };
  for (int k = -4000; k <= 4000; ++k) {
    const double x = k * 0.0123456789;
    fold(Bits(zolt::Sine(x)));
    fold(Bits(zolt::Cosine(x)));
    float f = zolt::Sine(static_cast<float>(x));
    uint32_t fb = 0;
    std::memcpy(&fb, &f, sizeof fb);
    fold(fb);
  }
  EXPECT_EQ(h, 0x51582bd26df10a82ull);
}
