// pause_menu.cpp: the pause screen: its backdrop and title, the three buttons with their
// keys and pointer, the sliding column, and the paddle-and-ball toy.
#include "kit/screens/pause_menu.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "kit/controls.h"
#include "kit/draw.h"
#include "kit/frame.h"
#include "kit/modes.h"
#include "kit/random.h"
#include "kit/sound.h"
#include "kit/trig.h"
#include "kit/text.h"
#include "render/graphics.h"

namespace zolt {

namespace {

constexpr float kRingRadius = 196;
constexpr float kCatch = 10;  // the ball touches a paddle square within this on both axes
constexpr float kCooldown = 20;
constexpr int kButtonSpacing = 128;
constexpr int kColumnSlideIn = 8, kColumnSlideOut = 4;  // virtual pixels per update
constexpr int kIdleBeforeHiding = 580;                  // updates
constexpr int kIdleLimit = 600;

enum Button : int { kEndGame = 0, kResume = 1, kOptions = 2 };

bool Held(int slot) { return PlayKey(slot, -2) != 0; }
// The paddle's and the ball's motion decide what the toy does next (and which numbers the shared
// generator hands out): the game's own sine and cosine, the same bits on every machine.
float SinDeg(float d) { return Sine(d * graphics::D2R); }
float CosDeg(float d) { return Cosine(d * graphics::D2R); }

void Act(int button) {
  LockKeys();
  PlaySFX(99);
  switch (button) {
    case kEndGame:
      ZOLT_Paused = 0;
      if (ZOLT_EndofGame == 0) {  // a game already ending only unpauses
        ZOLT_EndofGame = 1;
        ZOLT_EndReason = 2;  // "Quit" "Game"
      }
      break;
    case kResume:
      ZOLT_Paused = 0;
      if (ZOLT_MusicPlaying == 2) ResumeTune();
      break;
    case kOptions:
      ZOLT_OptCred = 1;  // the options run on top and hand back to this menu when they close
      break;
    default:
      break;
  }
}

void NewBall(PauseToy& t, float cx) {
  t.PauseBallSpeed = 3;
  t.PauseBallX = cx;
  t.PauseBallY = static_cast<float>(jscrh / 2);
  const float r1 = Rnd();
  const float r2 = Rnd();
  const float angle = r1 * 360;
  const float w = 1 + 1.5f * r2;
  t.PauseBallDX = SinDeg(angle) * w;
  t.PauseBallDY = -CosDeg(angle) * w;
  t.PauseBest = std::max(t.PauseBest, t.PauseHits);
  t.PauseHits = 0;
}

void Toy() {
  PauseToy& t = paused;
  const float cx = static_cast<float>(jscrw - 256);
  const float cy = jscrh * 0.5f;

  // Turn: the paddle follows the stick (or the virtual pad) at 4 degrees per update.
  const float a = mdAll > 0 ? mPadx : ControlX(-1, 0);
  float spin = t.PauseSpinSpeed + 0.25f * a;
  if (spin > 0) spin = std::max(spin - 0.02f, 0.0f);
  if (spin < 0) spin = std::min(spin + 0.02f, 0.0f);
  t.PauseSpinSpeed = std::clamp(spin, -4.0f, 4.0f);
  t.PauseSpin = std::fmod(t.PauseSpin + 4 * a, 360.0f);
  if (t.PauseSpin < 0) t.PauseSpin += 360;

  SetCol(100, 255, 100);

  const bool lost = t.PauseBallX < -32 || t.PauseBallY < -32 || t.PauseBallX > jscrw + 32 ||
                    t.PauseBallY > jscrh + 32;
  if (lost || (t.PauseBallX == 0 && t.PauseBallY == 0)) NewBall(t, cx);

  // The paddle: 33 squares, one degree apart, centred on the paddle angle.
  for (int i = -16; i <= 16; ++i) {
    const float angle = i + t.PauseSpin;
    const float px = cx + kRingRadius * SinDeg(angle);
    const float py = cy - kRingRadius * CosDeg(angle);
    Rect(px - 4, py - 4, 9, 9);
    if (std::fabs(t.PauseBallX - px) > kCatch || std::fabs(t.PauseBallY - py) > kCatch) continue;
    const float r = Rnd();
    if (t.PauseCooldown < 1) {  // a save: back through the centre, a little faster each time
      const float s = t.PauseBallSpeed - 1.5f + 1.5f * r;
      PlaySFX(98);
      const float back = t.PauseSpin + 180;
      t.PauseBallDX = SinDeg(back) * s;
      t.PauseBallDY = -CosDeg(back) * s;
      t.PauseBallSpeed += 0.1f;
      t.PauseHits += 1;
      const int n = static_cast<int>(t.PauseHits);
      if (n < kPauseStarPoints) {
        PauseToy::StarPoint& p = t.star[n];
        p.PauseStarAngle = std::atan2(t.PauseBallX - cx, cy - t.PauseBallY) / graphics::D2R;
        p.PauseStarDrift = 0.5f + Rnd();
        p.PauseStarHue = 20.0f * n;
      }
    }
    // Every touching update starts the cooldown again, so a resting ball is bounced once.
    t.PauseCooldown = kCooldown;
  }

  t.PauseBallX += t.PauseBallDX;
  t.PauseBallY += t.PauseBallDY;
  if (t.PauseCooldown >= 1 && t.PauseCooldown <= kCooldown) {
    t.PauseCooldown -= 1;
  } else {
    t.PauseCooldown = -1;
  }
  Rect(t.PauseBallX - 6, t.PauseBallY - 6, 13, 13);

  // The star: a zig-zag from the centre through every saved point, in colours that cycle, its
  // points drifting around the ring while the paddle turns.
  const int points = std::min(static_cast<int>(t.PauseHits), kPauseStarPoints - 1);
  const float hueBase = std::trunc(static_cast<float>(app::Millisecs()) / 24);
  float lx = cx, ly = cy;
  for (int n = 1; n <= points; ++n) {
    PauseToy::StarPoint& p = t.star[n];
    InkRot(hueBase + p.PauseStarHue, 1, 1);
    const float qx = cx + kRingRadius * SinDeg(p.PauseStarAngle);
    const float qy = cy - kRingRadius * CosDeg(p.PauseStarAngle);
    Line(lx, ly, qx, qy);
    lx = qx;
    ly = qy;
    p.PauseStarAngle += p.PauseStarDrift * t.PauseSpinSpeed * 0.05f;
  }
}

}  // namespace

void ClearPauseToy() {
  paused.PauseSpin = 0;
  paused.PauseBallX = 0;
  paused.PauseBallY = 0;
  paused.PauseHits = 0;
  paused.PauseBest = 0;
}

int Pause_Menu() {
  const int ms = app::Millisecs();
  const float cx = static_cast<float>(jscrw - 256);
  const float cy = jscrh * 0.5f;

  // Backdrop: three rings turning at different speeds behind the toy.
  ResetDraw();
  SetCol(255, 255, 255, 0.2f);
  SetRot(ms / 48.0f);
  DrawImg(91, cx, cy, 1);
  SetSize(1.5f);
  SetRot(-ms / 51.0f);
  DrawImg(91, cx, cy, 2);
  SetSize(2);
  SetRot(ms / 62.0f);
  DrawImg(91, cx, cy, 1);

  // "Paused" sways around the ring's centre while its letters ripple.
  ResetDraw();
  Text(cx + SinDeg(static_cast<float>(ms / 40)) * 64, cy - CosDeg(static_cast<float>(ms / 30)) * 32,
       S("Paused"), 1, 1, ms * 0.25f, 16);

  ResetDraw();
  Toy();

  // Hits and best in the bottom-right corner, in the colour the toy left.
  SetSize(0.5f);
  Text(static_cast<float>(jscrw - 8), static_cast<float>(jscrh - 8),
       ToString(static_cast<long long>(paused.PauseHits)) + S(":") +
           ToString(static_cast<long long>(paused.PauseBest)),
       2, 2);

  // The buttons, hit-tested right after each is drawn.
  int& selected = ZOLT_MenuPos[kPauseSelected];
  int& column = ZOLT_MenuPos[kPauseColumnX];
  int& idle = ZOLT_MenuPos[kPauseIdle];
  int& gear = ZOLT_MenuPos[kPauseGearAngle];
  ResetDraw();
  SetSize(0.75f);
  const float x = static_cast<float>(column);
  const int mid = jscrh / 2;
  const float side = ZOLT_ImgW[90] * 0.75f;
  auto buttonY = [&](int button) { return static_cast<float>(mid + (button - 1) * kButtonSpacing); };
  bool pointed[3] = {};
  DrawImg(90, x, buttonY(kEndGame), 1);
  pointed[kEndGame] = MouseIn_Centered(x, buttonY(kEndGame), side, side) == 1;
  DrawImg(90, x, buttonY(kResume), 3);
  pointed[kResume] = MouseIn_Centered(x, buttonY(kResume), side, side) == 1;
  if (selected == kOptions) gear = (gear + 1) % 360;
  SetRot(static_cast<float>(gear));
  DrawImg(90, x, buttonY(kOptions), 13);
  SetRot(-2.0f * gear);
  DrawImg(90, x, buttonY(kOptions), 12);
  pointed[kOptions] = MouseIn_Centered(x, buttonY(kOptions), side, side) == 1;
  SetRot(4.0f * gear);
  DrawImg(90, x, buttonY(kOptions), 14);

  SetRot(0);
  SetSize(1.025f);
  Alpha(0.5f);
  DrawImg(90, x, buttonY(selected), 6);

  // Keys: up and down without wrap, confirm on the selected button.
  ResetDraw();
  const bool up = Held(CtlUp), down = Held(CtlDown);
  const bool confirm = Held(CtlButton1) || Held(CtlButton2);
  if (!up && !down && !confirm) kdis[kPauseKeyLock] = 0;
  if (up && selected > kEndGame && kdis[kPauseKeyLock] == 0) {
    --selected;
    kdis[kPauseKeyLock] = 1;
    idle = 0;
    PlaySFX(98);
  }
  if (down && selected <= kResume && kdis[kPauseKeyLock] == 0) {
    ++selected;
    kdis[kPauseKeyLock] = 1;
    idle = 0;
    PlaySFX(98);
  }
  if (confirm && kdis[kPauseKeyLock] == 0) Act(selected);

  // The pointer acts on a button at once, without a selecting tap. It acts only with a press
  // begun since the last lock (mdis[0], cleared whenever nothing is held), so a press still held
  // from the screen before (a tap on the options' "Back" that lies over a button) does nothing.
  // The highlight moves to the button the pointer chose, as it does for keys: the menu that
  // comes back after the options shows "options", not whatever the keys last left highlighted
  // (which could be "end the game", for the next confirm to end the game).
  for (int button : {kEndGame, kResume, kOptions}) {
    if (pointed[button] && mdis[0] == 0) {
      selected = button;
      Act(button);
    }
  }

  // The column slides in while the player acts and away after a long idle spell.
  if (mdAll > 0) {
    idle = 0;
    column += kColumnSlideIn;
  } else if (idle <= 29) {
    column += kColumnSlideIn;
  } else if (idle > kIdleBeforeHiding) {
    column -= kColumnSlideOut;
  }
  column = std::clamp(column, -64, 64);
  if (idle < kIdleLimit) idle += 1;
  return 0;
}

}  // namespace zolt
