// play.cpp: one update of a running game: the level's tiles, the blob's rolls, falls, the key,
// the goal, the enemies, the level clock and the time bonus. Every draw from the shared random
// generator happens in a fixed order, because that order decides the levels met after the first.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/my_game.h"
#include "game/particles.h"
#include "game/world.h"
#include "kit/controls.h"
#include "kit/draw.h"
#include "kit/frame.h"
#include "kit/modes.h"
#include "kit/random.h"
#include "kit/scores.h"
#include "kit/sound.h"
#include "kit/trig.h"
#include "kit/text.h"

using namespace zolt;

namespace game {
namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;

// Sprite frames of image slot 2.
constexpr int kSprites = 2;
constexpr int kFrameGoalOpen = 3;
constexpr int kFrameBlob = 7;
constexpr int kFrameEnemy = 8;
constexpr int kFrameKeyInner = 14;
constexpr int kFrameKeyMiddle = 15;
constexpr int kFrameKeyOuter = 16;
constexpr int kFrameTiles = 17;  // + CellType + 3 * TileTheme

// Sound slots.
constexpr int kSfxBump = 1;
constexpr int kSfxCaught = 2;
constexpr int kSfxKey = 3;
constexpr int kSfxGoal = 5;
constexpr int kSfxRoll = 6;
// The pause button's reach from the top-left corner, virtual pixels (flow.cpp's InGame).
constexpr float kPauseRadius = 48;
constexpr int kSfxFall = 7;

constexpr int kDeathUpdates = 40;       // updates from a fall or catch to the end of the game
constexpr int kBonusStart = 10;         // celebration updates before the bonus is paid
constexpr int kCelebration = 59;        // celebration updates before the next level
constexpr float kRollStep = 0.2f;       // cells per update, single precision: 5 steps make 1
constexpr float kCatchDistance = 14;    // virtual pixels on each axis

bool Ending() { return ZOLT_EndofGame > 0; }

void EndGame() {
  ZOLT_EndofGame = 1;
  ZOLT_EndReason = 0;
}

// The blob falls or is caught: it starts shrinking and the tune stops.
void StartDying(Player& p, int sound) {
  p.PlrDeathTimer = 1;
  PlaySFX(sound);
  StopTune();
}

}  // namespace
}  // namespace game

int MyGame::Game() {
  using namespace game;
  Player& p = world.plr;

  if (LevelReady == 0) NewLevel();

  // Black background behind the drifting stars.
  ZOLT_DrawStyle[ClsTargetRed] = 0;
  ZOLT_DrawStyle[ClsTargetGreen] = 0;
  ZOLT_DrawStyle[ClsTargetBlue] = 0;
  ZOLT_DrawStyle[ClsAlpha] = 1;
  ResetDraw();
  DoStars(-0.5f, 0, 1, 0.3f, 0.8f);

  // On early levels the route is drawn stronger.
  const bool hint = (ZOLT_GameType == 1 && p.PlrLevel < 6) || (ZOLT_GameType == 2 && p.PlrLevel < 4) ||
                    (ZOLT_GameType == 3 && p.PlrLevel < 2);

  if (LevelReady == 1) {
    const float cell = p.CellSize;
    const GridPlacement place = PlaceGrid(jscrw, jscrh);
    const float offX = place.offX;
    const float offY = place.offY;

    // --- Tiles, with falls onto void and the goal ---
    ResetDraw();
    Alpha(0.5f);
    SetSize(cell / 32, cell / 32);
    for (int x = 0; x <= p.GridW; ++x) {
      for (int y = 0; y <= p.GridH + 1; ++y) {
        const Cell& c = CellAt(x, y);
        const int t = c.CellType;
        const bool onCell = p.PlrX == x && p.PlrY == y;
        if (t == kVoid) {
          if (onCell && p.PlrDeathTimer == 0 && !Ending()) StartDying(p, kSfxFall);
          continue;
        }
        const float cx = offX + cell * x;
        const float cy = offY + cell * y;
        const int frame = static_cast<int>(kFrameTiles + t + 3 * p.TileTheme);
        DrawImg(kSprites, cx, cy, frame);
        // At alpha 0.5 a second draw makes walls and the hinted route stand out.
        if (t == kFloor && c.CellStep > 0 && hint) DrawImg(kSprites, cx, cy, frame);
        if (t == kWall) DrawImg(kSprites, cx, cy, frame);
        if (t == kGoal) {
          if (onCell && p.KeyState == 2 && p.PlrWinTimer == 0 && !Ending()) {
            p.PlrOffX = p.PlrOffY = p.PlrMove = 0;
            p.PlrWinTimer = 1;
            PlaySFX(kSfxGoal);
            StopTune();
          }
          DrawImg(kSprites, cx, cy, frame);
          if (p.KeyState == 2) DrawImg(kSprites, cx, cy, kFrameGoalOpen);
        }
      }
    }

    // --- Off the grid ---
    if ((p.PlrX < 0 || p.PlrX > p.GridW || p.PlrY < 0 || p.PlrY > p.GridH + 1) && p.PlrDeathTimer == 0 &&
        !Ending()) {
      p.PlrOffX = p.PlrOffY = p.PlrMove = 0;
      StartDying(p, kSfxFall);
    }

    // --- Dying: the blob shrinks; the game ends 40 updates after the fall or catch ---
    ResetDraw();
    const float k = (60 - p.PlrDeathTimer) / 60;
    if (p.PlrDeathTimer > 0) {
      p.PlrOffX = p.PlrOffY = p.PlrMove = 0;
      p.PlrDeathTimer += 1;
      if (p.PlrDeathTimer > kDeathUpdates && !Ending()) EndGame();
    }

    // --- The blob ---
    SetSize(cell / 32 * k, cell / 32 * k);
    if (k > 0) {
      const float bx = offX + cell * (p.PlrX + p.PlrOffX);
      const float by = offY + cell * (p.PlrY + p.PlrOffY);
      if (p.PlrStarted == 0) {  // a glow until the first roll: enemies cannot catch it yet
        SetCol(100, 180, 255, 0.75f);
        Oval(bx, by, 36, 36, 1, 1);
        SetCol(255, 255, 255, 1);
      }
      DrawImg(kSprites, bx, by, kFrameBlob);
      p.PlrScreenX = bx;
      p.PlrScreenY = by;
      if (p.PlrWinTimer > 0) {  // celebration: three fountains turning around the blob
        const float a = 4 * p.PlrWinTimer;
        if (NextRandom() * 10 < 4) {
          const int colour = static_cast<int>(NextRandom() * static_cast<double>(2.99f) + 2);
          ThrowParticle(bx, by, kPartSpark, colour, a, 2);
        }
        if (NextRandom() * 10 < 4) ThrowParticle(bx, by, kPartSpark, Rand(3, 6), a + 120, 2);
        if (NextRandom() * 10 < 4) ThrowParticle(bx, by, kPartSpark, Rand(5, 7), a + 240, 2);
      }
      if (p.PlrMove != 0 && p.PlrStarted == 0) {  // the first roll of the level
        p.PlrStarted = 1;
        for (int i = 0; i < 16; ++i) {
          ThrowParticle(bx, by, kPartSpark, 6, 22.5f * i + 11.25f, 1);
          ThrowParticle(bx, by, kPartSpark, 5, 22.5f * i, 2);
        }
      }
    }
    SetSize(cell / 32, cell / 32);

    // --- Key ---
    int ix = static_cast<int>(p.PlrX);
    int iy = static_cast<int>(p.PlrY);
    if (ix == p.KeyX && iy == p.KeyY && p.KeyState == 1) {
      p.KeyState = 2;
      PlaySFX(kSfxKey);
    }

    // --- Input, only while standing; the last accepted direction wins ---
    if (p.PlrMove == 0 && p.PlrWinTimer == 0 && p.PlrDeathTimer == 0 && !Ending()) {
      struct Choice {
        int slot, dx, dy, dir;
      };
      static constexpr Choice kChoices[] = {
          {CtlUp, 0, -1, kUp}, {CtlRight, 1, 0, kRight}, {CtlDown, 0, 1, kDown}, {CtlLeft, -1, 0, kLeft}};
      for (const Choice& c : kChoices) {
        if (PlayKey(c.slot, -2) != 0 && isSolid(ix + c.dx, iy + c.dy) != kWall) {
          p.PlrMove = static_cast<float>(c.dir);
          PlaySFX(kSfxRoll);
        }
      }
      // A tap (or a click: the mouse is the first touch) rolls the blob towards it, along the axis
      // on which it lies farther from the blob: a phone has no keys. Each press rolls once (the
      // pointer's press lock); one on the blob itself does nothing, and one on the pause button
      // is the pause's. Of several fingers the lowest held counts.
      for (int i = 0; i < 10; ++i) {
        const float* touch = ZOLT_Touch.data() + 10 * i;
        if (touch[TouchHeld] != 1) continue;
        const float tx = touch[TouchPosX] - p.PlrScreenX;
        const float ty = touch[TouchPosY] - p.PlrScreenY;
        const bool onPause = std::sqrt(touch[TouchPosX] * touch[TouchPosX] + touch[TouchPosY] * touch[TouchPosY]) <=
                             kPauseRadius;
        if (mdis[0] == 0 && !onPause && std::max(std::fabs(tx), std::fabs(ty)) > cell / 2) {
          mdis[0] = 1;
          const Choice& c = std::fabs(tx) > std::fabs(ty) ? kChoices[tx > 0 ? 1 : 3] : kChoices[ty > 0 ? 2 : 0];
          if (isSolid(ix + c.dx, iy + c.dy) != kWall) {
            p.PlrMove = static_cast<float>(c.dir);
            PlaySFX(kSfxRoll);
          }
        }
        break;
      }
    }

    // --- Rolling: 0.2 cells per update until the cell ahead is a wall ---
    if (p.PlrMove > 0) {
      const int dir = static_cast<int>(p.PlrMove);
      int nx = ix, ny = iy;
      StepCell(dir, nx, ny);
      if (isSolid(nx, ny) == kWall) {
        p.PlrMove = 0;
        PlaySFX(kSfxBump);
      } else if (dir == kUp) {
        p.PlrOffY -= kRollStep;
      } else if (dir == kRight) {
        p.PlrOffX += kRollStep;
      } else if (dir == kDown) {
        p.PlrOffY += kRollStep;
      } else if (dir == kLeft) {
        p.PlrOffX -= kRollStep;
      }
    }

    // --- Arriving in the next cell; it is judged by the tile pass of the next update ---
    if (p.PlrOffY <= -1) {
      p.PlrOffY = 0;
      p.PlrY = std::floor(p.PlrY - 1);
    }
    if (p.PlrOffX >= 1) {
      p.PlrOffX = 0;
      p.PlrX = std::floor(p.PlrX + 1);
    }
    if (p.PlrOffY >= 1) {
      p.PlrOffY = 0;
      p.PlrY = std::floor(p.PlrY + 1);
    }
    if (p.PlrOffX <= -1) {
      p.PlrOffX = 0;
      p.PlrX = std::floor(p.PlrX - 1);
    }

    // --- The key spins: each layer's width swings through zero with the clock ---
    if (p.KeyState == 1) {
      Alpha(0.75f);
      const float kx = offX + cell * p.KeyX;
      const float ky = offY + cell * p.KeyY;
      struct Layer {
        double rate;
        float width;
        int frame;
      };
      static constexpr Layer kLayers[] = {{0.4, 24, kFrameKeyOuter}, {0.6, 28, kFrameKeyMiddle}, {0.5, 32, kFrameKeyInner}};
      for (const Layer& l : kLayers) {
        const double t = app::Millisecs();
        SetSize(static_cast<float>(std::sin(l.rate * t * kDegrees) * cell / l.width), cell / 32);
        DrawImg(kSprites, kx, ky, l.frame);
      }
    }

    // --- Enemies ---
    for (Enemy& e : p.enemies) {
      e.EnemyAngle = std::fmod(e.EnemyAngle + e.EnemySpin, 360.0f);
      if (e.EnemyActive != 1) continue;
      const float ex = static_cast<float>(offX + 24 * e.EnemyX + zolt::Sine(e.EnemyAngle * kDegrees) * e.EnemyRadius);
      const float ey = static_cast<float>(offY + 24 * e.EnemyY - zolt::Cosine(e.EnemyAngle * kDegrees) * e.EnemyRadius);
      if (p.PlrWinTimer > 0) {  // the level is won: the enemy bursts and leaves
        e.EnemyActive = 0;
        for (int i = 0; i < 16; ++i) {
          const double r1 = NextRandom();
          const double r2 = NextRandom();
          const double r3 = NextRandom();
          ThrowParticle(ex, ey, kPartSpark, static_cast<int>(r3 * static_cast<double>(2.99f) + 1),
                        static_cast<float>(r2 * 360), static_cast<float>(2 * r1 + 2));
        }
      }
      // Alpha and size are whatever the style holds here (the key's last layer while it lies).
      SetCol(255, 0, 0);
      SetRot(e.EnemyAngle * e.EnemySpin);
      DrawImg(kSprites, ex, ey, kFrameEnemy);
      SetRot(0);
      if (NextRandom() * 20 < 4) {  // a trail of rising sparks
        const int colour = static_cast<int>(NextRandom() * static_cast<double>(2.99f) + 1);
        ThrowParticle(ex, ey, kPartRising, colour, 0, 0);
      }
      if (std::fabs(ex - p.PlrScreenX) < kCatchDistance && std::fabs(ey - p.PlrScreenY) < kCatchDistance &&
          p.PlrStarted == 1 && p.PlrWinTimer == 0 && p.PlrDeathTimer == 0 && !Ending()) {
        StartDying(p, kSfxCaught);
        for (int i = 0; i < 64; ++i) {
          const double r1 = NextRandom();
          const double r2 = NextRandom();
          ThrowParticle(p.PlrScreenX, p.PlrScreenY, kPartSpark, 1, static_cast<float>(r2 * 360),
                        static_cast<float>(2 * r1 + 1));
        }
      }
    }
  }

  // --- Status line: the level clock, the celebration and the score strip ---
  ResetDraw();
  SetSize(0.5f, 0.5f);
  if (p.PlrWinTimer == 0 && !Ending()) p.PlrTime -= 1;
  int seconds = static_cast<int>(std::floor(p.PlrTime / 60));
  if (seconds < 0) {
    seconds = 0;
    if (!Ending()) EndGame();
  }
  if (ZOLT_ScreenshotMode != 1 && LevelReady == 1) {
    Text(static_cast<float>(jscrw - 32), 24, rstr(ToString(seconds), 2, S("0")), 1, 1);
  }
  if (p.PlrWinTimer > 0) {
    p.PlrWinTimer += 1;
    if (p.PlrWinTimer > kBonusStart) {
      // One point per 15 remaining updates, paid once: the time is zeroed with it.
      p.PlrScore += std::trunc(p.PlrTime / 15);
      p.PlrWinTicks += 1;
      p.PlrTime = 0;
    }
    if (p.PlrWinTimer > kCelebration) NewLevel();
  }
  ShowScores(1, 1, 0, 0, 0, 0);
  return 0;
}
