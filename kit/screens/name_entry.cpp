// name_entry.cpp: the name entry screen: 13 boxes, a raised cursor box with step arrows above
// and below it, and the Finish button.
#include "kit/screens/name_entry.h"

#include <algorithm>

#include "app/app.h"
#include "host/input_device.h"
#include "kit/controls.h"
#include "kit/draw.h"
#include "kit/frame.h"
#include "kit/menu.h"
#include "kit/modes.h"
#include "kit/profile.h"
#include "kit/scores.h"
#include "kit/sound.h"
#include "kit/text.h"

namespace zolt {

namespace {

constexpr int kNameLength = 13;  // boxes; the name's characters are ZOLT_Username 0..12
constexpr int kLastBox = kNameLength - 1;
constexpr int kSpace = 0;
constexpr int kLetterA = 'A' - 32;
constexpr int kTilde = '~' - 32;
constexpr int kGreater = '>' - 32;
constexpr int kNine = '9' - 32;
constexpr int kExclamation = '!' - 32;
constexpr int kAt = '@' - 32;
constexpr int kKeyEnter = 13;
constexpr int kFirstRepeat = 30;  // updates before a held step key steps the second time
constexpr int kFastRepeat = 2;    // updates between steps once the key has been held a while

bool ValidCharacter(int c) { return c >= kSpace && c <= kTilde; }

// Held as the control table reads keys: down, or pressed since the previous update.
bool EnterDown() { return input::device && input::KeyHeld(kKeyEnter); }

}  // namespace

int NameStepUp(int c) {
  if (!ValidCharacter(c) || c == kTilde || c == kSpace) return kLetterA;
  if (c == kGreater) return kSpace;
  return c + 1;
}

int NameStepDown(int c) {
  if (!ValidCharacter(c) || c == kSpace) return kNine;
  if (c == kExclamation) return kTilde;
  if (c == kAt) return kSpace;
  return c - 1;
}

int EnterName(int mode) {
  (void)mode;
  TileBackdrop();

  // The press lock opens once nothing the screen watches is held, the pointer included, so
  // that the press that opened the screen cannot also act on it.
  FreePressWhenIdle({CtlUp, CtlLeft, CtlRight, CtlDown, CtlButton1, CtlButton2, CtlButton3, CtlButton4, CtlBack});

  const int cx = jscrw / 2;
  const int cy = jscrh / 2;
  SetSize(1.25f);
  Text(static_cast<float>(cx), static_cast<float>(cy - 128), S("Enter Your Name"), 1, 1);

  int& cursor = ZOLT_MenuPos[MenuCursor];
  bool upArrow = false, downArrow = false;
  for (int i = 0; i < kNameLength; ++i) {
    const bool isCursor = i == cursor;
    const float x = static_cast<float>(cx - 192 + 32 * i);
    const float y = static_cast<float>(isCursor ? cy - 8 : cy);  // the cursor box stands raised
    if (isCursor) {
      SetCol(100, 200, 100, 0.75f);
    } else {
      SetCol(180, 100, 0, 0.5f);
    }
    SetSize(1);
    Rect(x - 16, y - 16, 30, 30);
    if (mdAll > 0 && MouseIn(x - 16, y - 16, 30, 30) == 1) cursor = i;

    SetCol(255, 255, 255, 1);
    const int value = ZOLT_Username[i];
    DrawImg(ZOLT_Font, x + 8, y - 8, value >= 0 && value <= 128 ? value : 0);

    if (isCursor) {
      SetRot(90);
      Text(x, y - 60, S(">"), 1, 1);
      Text(x, y + 60, S("<"), 1, 1);
      if (PressFree() && MouseIn_Centered(x - 8, y - 60, 64, 40) == 1) upArrow = true;
      if (PressFree() && MouseIn_Centered(x - 8, y + 60, 64, 40) == 1) downArrow = true;
      SetRot(0);
    }
  }

  // Stepping the cursor's character: at once, then after 30 updates, then 15, then every 2.
  int& wait = kdis[NameRepeatWait];
  int& delay = kdis[NameRepeatDelay];
  wait = std::max(wait - 1, 0);
  const bool up = PlayKey(CtlUp, -2) != 0 || upArrow;
  const bool down = PlayKey(CtlDown, -2) != 0 || downArrow;
  if (!up && !down) {
    wait = 0;
    delay = kFirstRepeat;
  } else if (wait == 0 && cursor >= 0 && cursor <= kLastBox) {
    int& c = ZOLT_Username[cursor];
    c = down ? NameStepDown(c) : NameStepUp(c);  // down wins when both are held
    PlaySFX(kSoundMove);
    wait = delay;
    delay = std::max(delay - 15, kFastRepeat);
  }

  // Cursor keys: one action per press.
  auto act = [] {
    kdis[0] = 1;
    PlaySFX(kSoundMove);
  };
  if (PressFree() && PlayKey(CtlLeft, -2) != 0) {
    --cursor;
    act();
  }
  if (PressFree() && PlayKey(CtlRight, -2) != 0) {
    ++cursor;
    act();
  }
  if (PressFree() && PlayKey(CtlButton2, -2) != 0 && PlayKey(CtlRight, -2) == 0) {
    // Delete: the character becomes a space and the cursor moves left, stopping at the first box.
    if (cursor >= 0 && cursor <= kLastBox) ZOLT_Username[cursor] = kSpace;
    cursor = std::max(cursor - 1, 0);
    act();
  }
  // Advance; Enter, which also raises confirm, finishes instead (below).
  if (PressFree() && PlayKey(CtlButton1, -2) != 0 && !EnterDown()) {
    if (cursor >= 0 && cursor < kLastBox) {
      ++cursor;
      // A blank box takes a copy of the character just left, so repeated letters are quick.
      if (ZOLT_Username[cursor] == kSpace) ZOLT_Username[cursor] = ZOLT_Username[cursor - 1];
    }
    act();
  }
  if (cursor < 0) cursor = kLastBox;
  if (cursor > kLastBox) cursor = 0;

  // The Finish button, with the keyboard and the joystick picture of the fourth button in turn.
  SetSize(0.75f);
  DrawImg(90, 48, 38, 11);
  const float side = ZOLT_ImgW[90] * 0.75f;
  const bool touched = mdAll > 0 && MouseIn_Centered(48, 38, side, side) == 1;
  KeyPadMouse = app::Millisecs() % 2000 <= 999 ? 1 : 0;
  SetSize(0.5f);
  Text(48, 84, S("Finish"), 1, 1);
  Text(48, 66, String{char16_t{172}, u'I'}, 1, 1);

  if (PressFree() && (PlayKey(CtlButton4, -2) != 0 || PlayKey(CtlBack, -2) != 0 || EnterDown() || touched)) {
    PlaySFX(kSoundChoose);
    ZOLT_ForceSend = 1;  // the score server hears the new name at the end of this update
    ZOLT_OptCred = 0;
    LockKeys();
    Save();
  }
  return 0;
}

}  // namespace zolt
