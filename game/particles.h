// particles.h: the pool of short-lived sparks thrown by play and the drifting starfield behind
// the level. Both draw from the kit's shared random generator, so their draws interleave with
// play's and with level generation.
#pragma once

#include <array>

namespace game {

// Particle kinds thrown by this game.
enum ParticleType : int { kPartFree = 0, kPartRising = 1, kPartSpark = 4 };

struct Particle {
  int PartType = kPartFree;  // 0 free, 1 rising spark, 4 spark
  float PartX = 0, PartY = 0;    // position, virtual pixels
  float PartVX = 0, PartVY = 0;  // velocity, virtual pixels per update
  float PartAngle = 0;           // drawing rotation, degrees
  float PartSpin = 0;            // degrees per update, -3..3
  float PartLife = 0;            // 1 when thrown, falls to 0; also the alpha
  int PartValue = 0;             // 0..15 drawn at the throw, unused by types 1 and 4
  int PartColour = 0;            // palette number of Ink
};

struct Star {
  int StarFrame = 0;           // frame 0..15 of the star image
  float StarX = 0, StarY = 0;  // virtual pixels
  float StarDepth = 0;         // 0.25..0.9: speed factor and alpha
  float StarAngle = 0;         // degrees
  float StarSpin = 0;          // degrees per update, -2..2
};

inline constexpr int kParticleCount = 250;
inline constexpr int kStarCount = 251;

inline std::array<Particle, kParticleCount> part{};
inline std::array<Star, kStarCount> astar{};
inline int ZOLT_Partto = 0;  // slot used by the last throw

// Throws one particle into the slot after the last one used, whether or not that slot is busy.
// direction is in degrees (0 straight up, 90 right), speed in virtual pixels per update.
int ThrowParticle(float x, float y, int type, int colour, float direction, float speed);
// Moves, draws and retires all particles (the kit's Buffer calls it once per update, last).
int DoParticles();
// Frees every particle.
void ResetParticles();
// Reseeds the shared generator from the clock and scatters all stars anew.
int ResetStars();
// Moves the stars by (dx, dy) times their depth, wraps those that leave the screen by more than
// 128 virtual pixels to the opposite side, and draws them.
int DoStars(float dx, float dy, int addCamera, float size, float alphaScale);

}  // namespace game
