// flow.cpp: the screens around play: the loading screen, starting and leaving a game, the
// in-game overlay with its pause, and the end-of-game sequence.
#include <algorithm>
#include <cmath>

#include "game/my_game.h"
#include "game/particles.h"
#include "game/world.h"
#include "kit/controls.h"
#include "kit/draw.h"
#include "kit/frame.h"
#include "kit/launch.h"
#include "kit/modes.h"
#include "kit/screens/pause_menu.h"
#include "kit/profile.h"
#include "kit/random.h"
#include "kit/sound.h"
#include "kit/text.h"

using namespace zolt;

namespace {

// --- Loading schedule: the step that loads each picture and sound ---

struct ImageLoad {
  int step, slot;
  const char* name;
  int frameW, frameH, frames;
};
constexpr ImageLoad kImageLoads[] = {
    {2, 95, "ZOLTLogo", 32, 32, 1024},     {30, 96, "ZOLTLogo", 1024, 1024, 1},
    {31, 70, "part-shapefull", 32, 32, 16}, {32, 71, "parts_shape", 32, 32, 16},
    {33, 72, "parts_smoke", 32, 32, 16},    {34, 73, "parts_cluster", 32, 32, 16},
    {35, 74, "parts_stars", 32, 32, 16},    {36, 80, "Buttons", 64, 64, 16},
    {37, 90, "icons", 128, 128, 16},        {38, 91, "circle", 256, 256, 4},
    {39, 69, "logo", 1024, 512, 1},         {40, 68, "menu", 1024, 1024, 4},
    {41, 81, "options", 68, 68, 49},        {42, 82, "scoreboard", 256, 256, 1},
    {43, 1, "circles", 64, 64, 16},         {44, 2, "gfx", 36, 36, 49},
};

struct SoundLoad {
  int step, slot;
};
constexpr SoundLoad kSoundLoads[] = {{1, 96}, {2, 96}, {30, 98}, {31, 99}, {32, 95}, {45, 1},
                                     {46, 2}, {47, 3}, {48, 5},  {49, 6},  {50, 7}};

constexpr int kLoadSteps = 60;  // the update after the last step ends loading

// The two words of the end-of-game sequence for each reason.
struct EndWords {
  const char* first;
  const char* second;
};
EndWords WordsFor(int reason) {
  switch (reason) {
    case 1: return {"Level", "Complete"};
    case 2: return {"Quit", "Game"};
    case 3: return {"You Got", "Cuddled"};
    case 4: return {"Out Of", "Time"};
    case 5: return {"!Well", "Done!"};
    default: return {"Game", "Over"};
  }
}

}  // namespace

// --- Loading screen ---

int MyGame::LoadScreen() {
  const int s = ZOLT_Loader;
  if (s > kLoadSteps) {
    ZOLT_Loader = 0;
  } else {
    if (s == 1) {
      ZOLT_Set[100] = 1;
      LoadFont(99, S("bandwidth"));
    }
    for (const ImageLoad& l : kImageLoads) {
      if (l.step == s) LoadImg(l.slot, S(l.name), l.frameW, l.frameH, l.frames);
    }
    for (const SoundLoad& l : kSoundLoads) {
      if (l.step == s) LoadSFX(l.slot);
    }
    if (s == 5) PlaySFX(96);
    ZOLT_Loader = s + 1;
    ZOLT_MenuPos[10] = -64;  // the menu's intro starts from the beginning when it first shows
  }

  // Warm beige background with a margin beyond the virtual screen.
  ResetDraw();
  Alpha(1);
  SetCol(180, 160, 120);
  Rect(-128, -128, static_cast<float>(jscrw + 256), static_cast<float>(jscrh + 256), 0, 0);

  // The logo, 32 x 32 tiles at half size, each falling into place (bottom-left first).
  const int loader = ZOLT_Loader;
  if (loader > 2) {
    ResetDraw();
    SetSize(0.5f, 0.5f);
    const float x0 = static_cast<float>(jscrw / 2) - 239.85f;
    const float y0 = static_cast<float>(jscrh / 2) - 239.85f;
    for (int i = 0; i < 32; ++i) {
      for (int j = 0; j < 32; ++j) {
        const float o = 30 - (j - 0.3f * i) * 0.25f - loader;
        const float drop = o >= 0 ? 5 * o * o : 0;
        DrawImg(95, x0 + 15.99f * i, y0 + 15.99f * j - drop, i + 32 * j);
      }
    }
  }

  ResetDraw();
  const String dots = rstr(String(), loader % 4 + 1, S("."));
  if (ZOLT_Font != 0) {
    Text(static_cast<float>(jscrw / 2), static_cast<float>(jscrh - 64), dots + S("Loading") + dots, 1, 1, 0, 0);
  }
  return 0;
}

// --- Starting and leaving a game ---

int MyGame::GotoGame() {
  if (ZOLT_Launch.seedGiven) {
    // Every run with a seed starts its game alike: time 0 on the clock the game then reads,
    // and the background already at its colour instead of part way through easing from the
    // loading screen's black (how far depends on how long the menus showed).
    UpdatesThisGame = 0;
    for (int c = 0; c < 3; ++c) ZOLT_DrawStyle[ClsRed + c] = ZOLT_DrawStyle[ClsTargetRed + c];
  }
  game::ClearWorld();
  game::ResetParticles();
  game::ResetStars();
  ZOLT_EndofGame = 0;
  ZOLT_EndReason = 0;
  LevelReady = 0;
  // Each game starts its seed sequence from the clock, unless the command line gave the first
  // level's seed (the draw is taken either way, so the generator moves on the same).
  SeedRnd(kClockSeed);
  game::world.plr.PlrLevel = 0;
  game::world.plr.LevelSeed = static_cast<float>(std::floor(NextRandom() * 12345679));
  if (ZOLT_Launch.seedGiven) game::world.plr.LevelSeed = game::LevelSeedBefore(ZOLT_Launch.seed);
  NewLevel();
  ZOLT_GameMode = 10;
  return 0;
}

int MyGame::GotoMenu() {
  ZOLT_GameMode = 0;
  StopTune();
  LockKeys();
  // Records the finished game in the local tables and saves the profile.
  EnterScore(game::world.plr.PlrScore, game::world.plr.PlrWinTicks);
  return 0;
}

// --- In-game overlay: the pause key, the pause menu and the pause button ---

int MyGame::InGame() {
  const float back = PlayKey(CtlBack, -2);
  if (back == 0) {
    kdis[20] = 0;
  } else if (kdis[20] == 0) {
    ZOLT_Paused = 1 - ZOLT_Paused;
    kdis[20] = 1;
    if (ZOLT_Paused == 1 && ZOLT_MusicPlaying == 1) PauseTune();
    if (ZOLT_Paused == 0 && ZOLT_MusicPlaying == 2) ResumeTune();
    LockKeys();
  }

  if (ZOLT_EndofGame > 0) {
    ZOLT_Paused = 0;  // no pausing while a game ends
  } else if (ZOLT_Paused == 1) {
    Pause_Menu();
    if (ZOLT_Paused != 0) return 0;
  }

  ZOLT_MenuPos[41] = -64;  // the pause menu's buttons slide in afresh next time
  ZOLT_MenuPos[42] = 0;
  // Unpaused play clears the toy's paddle, ball, hits and best, so every pause starts the
  // toy with a new ball from the centre; the star's spokes stay until new saves overwrite them.
  ClearPauseToy();

  // The pause button in the top-left corner, clearer when the pointer is in use.
  ResetDraw();
  SetSize(0.4f, 0.4f);
  Alpha(KeyPadMouse == 2 ? 0.5f : 0.1f);
  if (ZOLT_ScreenshotMode != 1) DrawImg(90, 24, 24, 0);

  for (int i = 0; i < 10; ++i) {
    if (ZOLT_Touch[10 * i + TouchHeld] != 1) continue;
    const float tx = ZOLT_Touch[10 * i + TouchPosX];
    const float ty = ZOLT_Touch[10 * i + TouchPosY];
    if (std::sqrt(tx * tx + ty * ty) <= 48 && mdis[0] == 0) {
      ZOLT_Paused = 1;
      mdis[0] = 1;
      LockKeys();
      if (ZOLT_MusicPlaying == 1) PauseTune();
    }
  }
  return 0;
}

// --- End-of-game sequence: a shutter closes, two words slide in, and it all opens again ---

int MyGame::GameOver() {
  ResetDraw();
  const int old = ZOLT_EndofGame;
  const int n = ++ZOLT_EndofGame;
  const int t = n <= 90 ? old : 160 - n;  // forward to 90, then back
  int b = -(40 - t) * 32;
  if (b > 0) b = 0;
  const int c = 2 * b + 320 <= 0 ? 2 * b + 320 : 0;
  const float w = static_cast<float>(jscrw);
  const float h = static_cast<float>(jscrh);

  ResetDraw();
  SetCol(50, 50, 0, 0.75f);
  Triangle(c - 124.0f, -128, c + w + 132, h + 128, c - 124.0f, h + 128);
  SetCol(50, 25, 0);
  Triangle(-c - 128.0f, -128, w + 132 - c, -128, w + 132 - c, h + 128);

  ResetDraw();
  const bool portrait = ZOLT_Orientation == 1;
  SetSize(portrait ? 1.5f : 2, portrait ? 1.5f : 2);
  if (ZOLT_Font != 0) {
    const EndWords words = WordsFor(ZOLT_EndReason);
    const float mid = static_cast<float>(jscrh / 2);
    Text(w * (portrait ? 0.4f : 0.35f), mid - b - 36, S(words.first), 1, 1);
    Text(w * (portrait ? 0.6f : 0.65f), mid + b + 36, S(words.second), 1, 1);
  }

  if (n == 60) StopTune();
  if (n == 70) PlaySFX(96, 1, 1, 0);
  if (n == 90) ZOLT_GameMode = 1;
  if (n > 160) {
    ZOLT_EndofGame = 0;
    ZOLT_EndReason = 0;
  }
  return 0;
}
