// pause_menu.h: the pause menu: "Paused" over a turning backdrop, three buttons (end the game,
// resume, options) in a column that slides in from the left, and a paddle-and-ball toy.
#pragma once

#include <array>

namespace zolt {

// Menu-state entries (ZOLT_MenuPos) of the pause menu.
enum : int {
  kPauseSelected = 40,   // 0 end the game, 1 resume, 2 options
  kPauseColumnX = 41,    // x of the button column, -64..64 (-64: off the left edge)
  kPauseIdle = 42,       // updates since the last touch or key move, up to 600
  kPauseGearAngle = 43,  // degrees, 0..359, turning while the options button is selected
};
// The pause menu's key lock (kdis entry): slots 0, 8, 10 and 11.
inline constexpr int kPauseKeyLock = 1;

// The toy: a ball bounces inside a ring of radius 196 centred at (jscrw - 256, jscrh / 2); the
// player turns a paddle around the ring, and every save adds a point to a star through the ring.
// Positions in virtual pixels, angles in degrees.
inline constexpr int kPauseStarPoints = 900;  // saves 1..899 get a star point
struct PauseToy {
  float PauseSpin = 0;       // paddle angle, 0..360, clockwise from straight up
  float PauseBallX = 0;      // ball position; both 0 means no ball yet
  float PauseBallY = 0;
  float PauseBallDX = 0;     // ball velocity per update
  float PauseBallDY = 0;
  float PauseBallSpeed = 0;  // speed the next save gives: 3 for a new ball, +0.1 per save
  float PauseCooldown = 0;   // updates before the paddle can bounce the ball again; -1 idle
  float PauseSpinSpeed = 0;  // smoothed turning speed, -4..4: drives the star's drift
  float PauseHits = 0;       // saves of the current ball
  float PauseBest = 0;       // best PauseHits of this pause
  struct StarPoint {
    float PauseStarAngle = 0;  // where on the ring the save happened
    float PauseStarDrift = 0;  // 0.5..1.5
    float PauseStarHue = 0;    // colour offset, 20 x the save's number
  };
  std::array<StarPoint, kPauseStarPoints> star{};  // entry n for save n; entry 0 unused
};
inline PauseToy paused;

// A new toy (see ResetKit in kit/reset.h).
inline void ResetPauseGlobals() { paused = PauseToy{}; }

// Forgets the toy's paddle angle, ball, hits and best (the star's points are overwritten by
// the next saves). Unpaused play calls it every update, so each pause starts a new ball.
void ClearPauseToy();

// One update of the pause screen while ZOLT_Paused is 1.
int Pause_Menu();

}  // namespace zolt
