// menu.cpp: the kit's text and picture buttons, the menu state, the tile backdrop and the press
// rules the screens share.
#include "kit/menu.h"

#include <cmath>

#include "app/app.h"
#include "kit/controls.h"
#include "kit/draw.h"
#include "kit/frame.h"
#include "kit/modes.h"
#include "kit/profile.h"
#include "kit/sound.h"
#include "kit/text.h"

namespace zolt {

// --- Press rules ---

bool PressFree() { return kdis[0] == 0; }

bool AnyHeld(std::initializer_list<int> slots) {
  for (int slot : slots) {
    if (PlayKey(slot, -2) != 0) return true;
  }
  return false;
}

void FreePressWhenIdle(std::initializer_list<int> slots) {
  if (mdAll == 0 && !AnyHeld(slots)) kdis[0] = 0;
}

void TakePress(int sound) {
  LockKeys();
  PlaySFX(sound);
}

bool TapToChoose(bool pointed, int index, int& selected) {
  if (!pointed) return false;
  if (index == selected) return true;
  if (PressFree()) {
    selected = index;
    TakePress(kSoundMove);
  }
  return false;
}

void StepSelection(int& selected, int count, bool wrap) {
  if (count <= 0) return;
  if (PlayKey(CtlUp, -2) != 0 && PressFree() && (wrap || selected > 0)) {
    --selected;
    TakePress(kSoundMove);
  }
  if (PlayKey(CtlDown, -2) != 0 && PressFree() && (wrap || selected < count - 1)) {
    ++selected;
    TakePress(kSoundMove);
  }
  if (wrap) {
    if (selected < 0) selected = count - 1;
    if (selected >= count) selected = 0;
  }
}

// --- Buttons ---

int TBut(float x, float y, const String& text, int selected, int height) {
  int end = 0;
  if (selected == 0) end = Text(x, y, text, 0, 1);
  if (selected == 1) end = Text(x, y, S("> ") + text, 0, 1);
  const int half = (height - 8) / 2;  // whole pixels, as the box is laid out
  return MouseIn(x, y - half, end - x, static_cast<float>(height - 8));
}

int Button(int slot, float x, float y, int frame) {
  if (slot < 1 || slot > 99) return 0;
  DrawImg(slot, x, y, frame);
  // The image's width serves for both sides: the icons are square.
  const float w = ZOLT_ImgW[slot];
  return MouseIn_Centered(x, y, w * ZOLT_DrawStyle[StyleSizeX], w * ZOLT_DrawStyle[StyleSizeY]);
}

// --- Menu state ---

int Goto(int mode, int type) {
  ZOLT_GameMode = mode;
  if (type >= 0) ZOLT_GameType = type;
  return 0;
}

int AllowName(int flag) {
  ZOLT_AllowName = flag;
  return 0;
}

int ShowQuitButton(int flag) {
  HasQuit = flag;
  return 0;
}

// --- Backdrop ---

int TileBackdrop() {
  const double drift = app::Millisecs() * 0.015625;  // one pixel per 64 ms
  BGRot(static_cast<float>(drift), 1, 0.4f);
  float d = static_cast<float>(std::fmod(drift, 64.0));
  if (d < 0) d += 64;
  ResetDraw();
  SetCol(255, 255, 255, 0.2f);
  for (int i = -1; i <= 14; ++i) {
    for (int j = 0; j <= 14; ++j) DrawImg(81, 64.0f * i + d, 64.0f * j - d, 48);
  }
  ResetDraw();
  return 0;
}

}  // namespace zolt
