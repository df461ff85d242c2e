// controls.h: the merged control table (keyboard, four joysticks, pointer) that every screen
// and the game read, and the press locks.
#pragma once

#include <array>

namespace zolt {

// Slots of a control block.
enum : int {
  CtlUp = 0,
  CtlLeft = 3,
  CtlRight = 5,
  CtlDown = 8,
  CtlButton1 = 10,
  CtlButton2 = 11,
  CtlButton3 = 12,
  CtlButton4 = 13,
  CtlButton5 = 14,
  CtlButton6 = 15,
  CtlBack = 20,
  CtlAxisX = 21,
  CtlAxisY = 22,
  CtlRightX = 31,
  CtlRightY = 32,
};

// Five blocks of 100 slots: block 0 the keyboard, block 1 + j joystick j.
inline std::array<float, 500> ZOLT_Control{};
inline int ZOLT_MixControls = 1;
inline int ZOLT_AllowMouseControl = 1;
inline int isOuya = 0;
inline int HasQuit = 0;
inline int KeyPadMouse = 0;  // 0 keyboard, 1 joystick, 2 pointer
inline std::array<int, 10> Joy_Disable{};
inline std::array<int, 50> kdis{};
inline std::array<int, 50> mdis{};

// Puts every global above back to its start-up value (see ResetKit in kit/reset.h).
inline void ResetControlGlobals() {
  ZOLT_Control.fill(0);
  ZOLT_MixControls = ZOLT_AllowMouseControl = 1;
  isOuya = HasQuit = KeyPadMouse = 0;
  Joy_Disable.fill(0);
  kdis.fill(0);
  mdis.fill(0);
}

int DoControls();
float PlayKey(int slot, int player);
float ControlX(int player, int stick);
int GuessControlMethod();
void LockKeys();
int MouseIn(float x, float y, float w, float h);
int MouseIn_Centered(float x, float y, float w, float h);
int MouseIn_Radius(float x, float y, float r);
float Dist(float x1, float y1, float x2, float y2);
int MixControls(int flag);
int AllowMouseAnalogue(int flag);
int SetOUYA(int flag);

}  // namespace zolt
