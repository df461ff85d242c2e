// particles.cpp: the spark pool and the starfield.
#include "game/particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/app.h"
#include "kit/draw.h"
#include "kit/frame.h"
#include "kit/random.h"
#include "kit/trig.h"

namespace game {

namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;
// How far beyond the virtual screen a particle or star may go before it is retired or wrapped.
constexpr float kMargin = 128;

// Per-type appearance: image slot, drawn size and fading per update.
struct PartLook {
  int image;
  float size;
  float fade;
};

PartLook LookOf(const Particle& p) {
  if (p.PartType == kPartRising) return {72, 5 - 4 * p.PartLife, 0.02f};  // grows as it fades
  // Sparks, and any other kind, stay small and fade over 67 updates.
  return {71, 0.3f, 0.015f};
}

}  // namespace

// --- Particles ---

int ThrowParticle(float x, float y, int type, int colour, float direction, float speed) {
  const int n = (ZOLT_Partto + 1) % kParticleCount;
  ZOLT_Partto = n;
  Particle& p = part[n];
  p.PartType = type;
  p.PartX = x;
  p.PartY = y;
  p.PartVX = static_cast<float>(zolt::Sine(direction * kDegrees) * speed);
  p.PartVY = static_cast<float>(-zolt::Cosine(direction * kDegrees) * speed);
  // The order of these draws is part of the shared generator's sequence.
  p.PartAngle = zolt::Rnd(360);
  p.PartSpin = zolt::Rnd() * 6 - 3;
  p.PartLife = 1;
  p.PartValue = zolt::Rand(0, 15);
  if (type == 3) zolt::Rnd();  // that kind takes a fourth draw; keep the sequence aligned
  p.PartColour = colour;
  return 0;
}

int DoParticles() {
  zolt::ResetDraw();
  for (int n = 0; n < kParticleCount; ++n) {
    Particle& p = part[n];
    if (p.PartType <= 0) continue;
    p.PartX += p.PartVX;
    p.PartY += p.PartVY;
    p.PartAngle = std::fmod(p.PartAngle + p.PartSpin, 360.0f);
    const float sx = p.PartX - zolt::scrx;
    const float sy = p.PartY - zolt::scry;
    if (p.PartType == kPartRising) {
      const double r1 = zolt::NextRandom();
      const double r2 = zolt::NextRandom();
      p.PartVY -= static_cast<float>(r1 * 0.075 + 0.025);  // accelerates upward
      p.PartVX *= static_cast<float>(r2 * 0.03 + 0.95);
      // A sideways wobble that follows the clock, shifted per slot.
      const int phase = app::Millisecs() / 24 + 35 * n;
      p.PartX += static_cast<float>(0.3 * zolt::Sine(phase * kDegrees));
    }
    const PartLook look = LookOf(p);
    zolt::Ink(p.PartColour, 1);
    zolt::SetSize(look.size, look.size);
    zolt::SetRot(p.PartAngle);
    zolt::Alpha(std::clamp(p.PartLife, 0.0f, 1.0f));
    zolt::DrawImg(look.image, sx, sy, n % 16);
    p.PartLife -= look.fade;
    if (p.PartLife <= 0) {
      p.PartLife = 0;
      p.PartType = kPartFree;
    }
    if (sx < -kMargin || sy < -kMargin || sx > zolt::jscrw + kMargin || sy > zolt::jscrh + kMargin) {
      p.PartType = kPartFree;
    }
  }
  zolt::ResetDraw();
  return 0;
}

void ResetParticles() {
  part.fill(Particle{});
}

// --- Stars ---

int ResetStars() {
  zolt::Reseed(zolt::kClockSeed);
  for (Star& s : astar) {
    s.StarFrame = static_cast<int>(zolt::NextRandom() * static_cast<double>(15.99f));
    s.StarX = static_cast<float>((zolt::jscrw + 256) * zolt::NextRandom() - 128);
    s.StarY = static_cast<float>((zolt::jscrh + 256) * zolt::NextRandom() - 128);
    s.StarDepth = zolt::Rnd() * 0.65f + 0.25f;
    s.StarAngle = zolt::Rnd(360);
    s.StarSpin = zolt::Rnd() * 4 - 2;
  }
  return 0;
}

int DoStars(float dx, float dy, int addCamera, float size, float alphaScale) {
  if (addCamera == 1) {
    dx += zolt::ZOLT_ScrollX;
    dy += zolt::ZOLT_ScrollY;
  }
  zolt::ResetDraw();
  zolt::SetSize(size, size);
  const float w = static_cast<float>(zolt::jscrw);
  const float h = static_cast<float>(zolt::jscrh);
  // A wrapped star gets a new position along the edge it re-enters and a new depth.
  auto newDepth = [] { return zolt::Rnd() * 0.65f + 0.25f; };
  for (Star& s : astar) {
    zolt::SetRot(0);
    zolt::Alpha(s.StarDepth * alphaScale);
    s.StarX += dx * s.StarDepth;
    s.StarY += dy * s.StarDepth;
    s.StarAngle = std::fmod(s.StarAngle + s.StarSpin, 360.0f);
    if (s.StarX < -kMargin) {
      s.StarX = w + kMargin;
      s.StarY = zolt::Rnd() * h;
      s.StarDepth = newDepth();
    }
    if (s.StarY < -kMargin) {
      s.StarY = h + kMargin;
      s.StarX = zolt::Rnd() * w;
      s.StarDepth = newDepth();
    }
    if (s.StarX > w + kMargin) {
      s.StarX = -kMargin;
      s.StarY = zolt::Rnd() * h;
      s.StarDepth = newDepth();
    }
    if (s.StarY > h + kMargin) {
      s.StarY = -kMargin;
      s.StarX = zolt::Rnd() * w;
      s.StarDepth = newDepth();
    }
    zolt::SetRot(s.StarAngle);
    zolt::DrawImg(74, s.StarX, s.StarY, s.StarFrame);
  }
  zolt::ResetDraw();
  return 0;
}

}  // namespace game
