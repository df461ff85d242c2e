// trig.h: the game's own sine and cosine, for every result that decides what the game does
// (particles, the enemies' circles, the pause toy's paddle and ball). They use nothing but
// additions, multiplications and rounding to an integer, each exact or correctly rounded under
// IEEE 754, so every machine computes the same bits whatever its maths library: glibc on the
// desktop, musl in the browser. A journal recorded on one replays to the same digest on the
// other. Drawing-only uses (waves, wobbles, colours) keep the library's functions.
#pragma once

namespace zolt {

// sin and cos of an angle in radians, within an ulp or two of the exact value for every angle
// the game uses (a few turns at most; accuracy falls off slowly beyond a million radians).
double Sine(double radians);
double Cosine(double radians);
// The same for single-precision callers: computed in double, rounded once.
inline float Sine(float radians) { return static_cast<float>(Sine(static_cast<double>(radians))); }
inline float Cosine(float radians) { return static_cast<float>(Cosine(static_cast<double>(radians))); }

}  // namespace zolt
