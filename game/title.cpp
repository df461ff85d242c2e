// title.cpp: the title screen: the background sliding into place, the parting backdrop, the
// main menu or the difficulty menu, the logo, and the score boards.
#include <algorithm>

#include "game/my_game.h"
#include "kit/controls.h"
#include "kit/draw.h"
#include "kit/frame.h"
#include "kit/menu.h"
#include "kit/modes.h"
#include "kit/screens/main_menu.h"
#include "kit/screens/scoreboard.h"

using namespace zolt;

namespace {

const String kDifficulties[] = {S("Easy"), S("Normal"), S("Hard")};

constexpr int kIntroEnd = 140;  // the intro counter stops here

}  // namespace

int MyGame::MainMenu() {
  SetCLSCol(80, 140, 80, 1);
  int& intro = ZOLT_MenuPos[MenuIntro];
  if (intro <= kIntroEnd - 1) intro += 4;
  if (intro > kIntroEnd) intro = kIntroEnd;
  const int b = intro;

  // The background slides down into place as the intro counter rises.
  ResetDraw();
  SetSize(0.85f);
  Alpha(0.5f);
  DrawImg(68, static_cast<float>(jscrw / 2), static_cast<float>(jscrh / 2 - 8 * std::max(0, kIntroEnd - b)), 0);

  if (ZOLT_MenuPos[MenuShown] == 2) {
    const int type = Menu_Basic(kDifficulties);
    if (type >= 1) {
      Goto(11, type);  // start a game at this difficulty
      GuessControlMethod();
    }
  }

  // Two triangles split the screen along a diagonal and part as the slide grows.
  int& slide = ZOLT_MenuPos[MenuSlide];
  ResetDraw();
  SetRot(45);
  SetCol(100, 100, 0, 0.75f);
  const int h = -2 * slide;
  const float w = static_cast<float>(jscrw), hgt = static_cast<float>(jscrh);
  Triangle(h - 124.0f, -128, w + h + 132, hgt + 128, h - 124.0f, hgt + 128);
  SetCol(100, 50, 0);
  Triangle(-h - 128.0f, -128, w - h + 132, -128, w - h + 132, hgt + 128);

  // The main menu closes the backdrop by 32 pixels per update; the difficulty menu opened it
  // by as much.
  ResetDraw();
  if (ZOLT_MenuPos[MenuShown] == 1) {
    if (ZOLT_AllowName == 0) Menu_A();
    if (ZOLT_AllowName == 1) Menu_A_Plus();
    slide = std::max(0, slide - 32);
  } else {
    slide = std::max(0, slide);
  }
  slide = std::min(slide, jscrw);

  // The logo drops in a little after the background.
  ResetDraw();
  const int m = std::max(0, 120 - b);
  if (ZOLT_Orientation == 0) {
    SetSize(0.4f);
    DrawImg(69, static_cast<float>(jscrw / 2), static_cast<float>((16 - m) * 8), 0);
  } else if (ZOLT_Orientation == 1) {
    SetSize(0.35f);
    DrawImg(69, static_cast<float>(jscrw / 2), static_cast<float>((20 - m) * 8), 0);
  }
  SetSize(1);
  DrawImg(90, static_cast<float>(jscrw - 64), 48, 10);

  // Off the right edge on the main menu; its right edge reaches the screen's while the
  // difficulty menu is open.
  Draw_Scoreboard(static_cast<float>(3 * jscrw + h + 64), static_cast<float>(jscrh - 190), 0, 0);
  return 0;
}
