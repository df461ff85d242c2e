// trig.cpp: sine and cosine from exact range reduction and two short polynomials.
#include "kit/trig.h"

#include <cmath>

namespace zolt {
namespace {

// pi/2 in two parts: the first has its low 20 bits clear, so k * kHalfPiHigh is exact for every
// whole k below 2^20; the second is what the first leaves of pi/2, rounded.
constexpr double kHalfPiHigh = 1.5707963267341256141662597656250;  // 0x3FF921FB54400000
constexpr double kHalfPiLow = 6.077100506506192601475144e-11;        // pi/2 - kHalfPiHigh
constexpr double kTwoOverPi = 0.63661977236758134308;

// Taylor series of sin and cos on |r| <= pi/4 (plus a hair), where the first omitted terms
// (r^19/19!, r^18/18!) are below 2^-60: the sum is as exact as double rounding allows.
double SinKernel(double r) {
  const double r2 = r * r;
  double p = -1.0 / 355687428096000.0;  // -1/17!
  p = p * r2 + 1.0 / 1307674368000.0;   // 1/15!
  p = p * r2 - 1.0 / 6227020800.0;      // -1/13!
  p = p * r2 + 1.0 / 39916800.0;        // 1/11!
  p = p * r2 - 1.0 / 362880.0;          // -1/9!
  p = p * r2 + 1.0 / 5040.0;            // 1/7!
  p = p * r2 - 1.0 / 120.0;             // -1/5!
  p = p * r2 + 1.0 / 6.0;               // 1/3!
  return r - r * r2 * p;
}

double CosKernel(double r) {
  const double r2 = r * r;
  double p = 1.0 / 6402373705728000.0;  // 1/18!
  p = p * r2 - 1.0 / 20922789888000.0;  // -1/16!
  p = p * r2 + 1.0 / 87178291200.0;     // 1/14!
  p = p * r2 - 1.0 / 479001600.0;       // -1/12!
  p = p * r2 + 1.0 / 3628800.0;         // 1/10!
  p = p * r2 - 1.0 / 40320.0;           // -1/8!
  p = p * r2 + 1.0 / 720.0;             // 1/6!
  p = p * r2 - 1.0 / 24.0;              // -1/4!
  p = p * r2 + 0.5;                     // 1/2!
  return 1.0 - r2 * p;
}

// x = k * pi/2 + r with |r| <= pi/4: the quadrant k (0..3) and r.
int Reduce(double x, double& r) {
  const double k = std::nearbyint(x * kTwoOverPi);  // exact: a whole number
  r = (x - k * kHalfPiHigh) - k * kHalfPiLow;
  const double quarter = std::fmod(k, 4.0);  // exact
  return static_cast<int>(quarter < 0 ? quarter + 4 : quarter);
}

}  // namespace

// Below this, sin x rounds to x and cos x to 1 (the next terms are under half an ulp); it also
// keeps the sign of a zero, which the reduction would lose.
constexpr double kTiny = 0x1p-27;

double Sine(double radians) {
  if (!std::isfinite(radians)) return radians - radians;  // NaN, as the library gives
  if (std::fabs(radians) < kTiny) return radians;
  double r = 0;
  switch (Reduce(radians, r)) {
    case 0: return SinKernel(r);
    case 1: return CosKernel(r);
    case 2: return -SinKernel(r);
    default: return -CosKernel(r);
  }
}

double Cosine(double radians) {
  if (!std::isfinite(radians)) return radians - radians;
  if (std::fabs(radians) < kTiny) return 1.0;
  double r = 0;
  switch (Reduce(radians, r)) {
    case 0: return CosKernel(r);
    case 1: return -SinKernel(r);
    case 2: return -CosKernel(r);
    default: return SinKernel(r);
  }
}

}  // namespace zolt
