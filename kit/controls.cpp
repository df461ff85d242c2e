// controls.cpp: builds the control table from the keyboard and four joysticks once per
// update, and answers the screens' questions about controls and the pointer.
#include "kit/controls.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "host/input_device.h"
#include "kit/frame.h"
#include "kit/profile.h"

namespace zolt {

namespace {

constexpr int kBlockSlots = 100;
constexpr float kDeadZone = 0.3f;
constexpr float kAxisStep = 0.4f;   // per update while a direction is held
constexpr float kAxisDecay = 0.25f; // per update once released

// The slots rebuilt from scratch by every DoControls (the axes 21 and 22 carry over).
constexpr int kClearedSlots[] = {CtlUp,      CtlLeft,    CtlRight,   CtlDown,    CtlButton1,
                                 CtlButton2, CtlButton3, CtlButton4, CtlButton5, CtlButton6,
                                 CtlBack,    CtlRightX,  CtlRightY};

// What one device offers in one update.
struct DeviceReading {
  bool up = false, down = false, left = false, right = false;
  float stickX = 0, stickY = 0;  // main stick after the dead zone
};

// A key counts as held in an update when it is down or was pressed since the previous update,
// so a tap shorter than an update still moves the controls once.
bool AnyDown(const InputDevice& in, std::initializer_list<int> keys) {
  return std::any_of(keys.begin(), keys.end(), [&](int k) { return in.KeyHeld(k); });
}

float Flag(bool held) { return held ? 1.0f : 0.0f; }

DeviceReading ReadKeyboard(const InputDevice& in, float* block) {
  DeviceReading r;
  r.up = AnyDown(in, {KEY_UP, 'W', 104});
  r.down = AnyDown(in, {KEY_DOWN, 'S', 98, 101});
  r.left = AnyDown(in, {KEY_LEFT, 'A', 100});
  r.right = AnyDown(in, {KEY_RIGHT, 'D', 102});
  block[CtlButton1] = Flag(AnyDown(in, {'Z', 'J', KEY_SPACE, KEY_ENTER}));
  block[CtlButton2] = Flag(AnyDown(in, {'X', 'K', KEY_CONTROL}));
  block[CtlButton3] = Flag(AnyDown(in, {'C', 'L', KEY_SHIFT}));
  block[CtlButton4] = Flag(AnyDown(in, {'V', 'I'}));
  block[CtlButton5] = Flag(AnyDown(in, {'B', 'U'}));
  block[CtlButton6] = Flag(AnyDown(in, {'N', 'O'}));
  block[CtlBack] = Flag(AnyDown(in, {KEY_ESCAPE, 192, KEY_DELETE, KEY_BACKSPACE}));
  return r;
}

DeviceReading ReadJoystick(const InputDevice& in, int unit, float* block) {
  auto button = [&](int b) { return in.KeyDown(KEY_JOY0 + 32 * unit + b); };
  DeviceReading r;
  r.left = button(8);
  r.up = button(9);
  r.right = button(10);
  r.down = button(11);
  for (int b = 0; b < 6; ++b) block[CtlButton1 + b] = Flag(button(b));
  block[CtlBack] = Flag(button(6) || button(7) || button(14));

  float rx = in.JoyX(1, unit);
  float ry = in.JoyY(1, unit);
  if (ZOLT_Set[InvertRightY] == 1) ry = -ry;
  if (std::fabs(rx) > kDeadZone || std::fabs(ry) > kDeadZone) {
    block[CtlRightX] = rx;
    block[CtlRightY] = ry;
  }

  float lx = in.JoyX(0, unit);
  float ly = in.JoyY(0, unit);
  if (ZOLT_Set[InvertLeftY] == 1) ly = -ly;
  if (std::fabs(lx) < kDeadZone && std::fabs(ly) < kDeadZone) lx = ly = 0;
  r.stickX = lx;
  r.stickY = ly;
  return r;
}

float Decay(float v) {
  if (v > 0) return std::max(v - kAxisDecay, 0.0f);
  if (v < 0) return std::min(v + kAxisDecay, 0.0f);
  return v;
}

// The main axis and the digital directions of one block from what its device reported.
void ApplyDirections(const DeviceReading& r, float* block) {
  float& ax = block[CtlAxisX];
  float& ay = block[CtlAxisY];
  if (r.stickX == 0 && !r.left && !r.right) ax = Decay(ax);
  if (r.stickY == 0 && !r.up && !r.down) ay = Decay(ay);
  if (r.left) ax -= kAxisStep;
  if (r.right) ax += kAxisStep;
  if (r.up) ay -= kAxisStep;
  if (r.down) ay += kAxisStep;
  ax = std::clamp(ax, -1.0f, 1.0f);
  ay = std::clamp(ay, -1.0f, 1.0f);
  if (std::fabs(r.stickX) >= kDeadZone || std::fabs(r.stickY) >= kDeadZone) {
    ax = r.stickX;  // the stick overrides the stepped value
    ay = r.stickY;
  }
  block[CtlUp] = Flag(r.up || r.stickY < -kDeadZone);
  block[CtlLeft] = Flag(r.left || r.stickX < -kDeadZone);
  block[CtlRight] = Flag(r.right || r.stickX > kDeadZone);
  block[CtlDown] = Flag(r.down || r.stickY > kDeadZone);
}

// The block a player reads: -3 keyboard, -1 the mixed block, 0..3 joystick; null otherwise.
const float* PlayerBlock(int player) {
  int block = -1;
  if (player == -3) block = 0;
  if (player == -1) block = ZOLT_MixControls == 1 ? 1 : 0;
  if (player >= 0 && player <= 3) block = player + 1;
  return block < 0 ? nullptr : ZOLT_Control.data() + kBlockSlots * block;
}

}  // namespace

int DoControls() {
  const InputDevice* in = input::device.get();
  if (!in) {
    ZOLT_Control.fill(0);
    return 0;
  }
  for (int b = 0; b < 5; ++b) {
    float* block = ZOLT_Control.data() + kBlockSlots * b;
    for (int s : kClearedSlots) block[s] = 0;
    const DeviceReading r = b == 0 ? ReadKeyboard(*in, block) : ReadJoystick(*in, b - 1, block);
    ApplyDirections(r, block);
    if (b > 0 && Joy_Disable[b - 1] == 1) std::fill(block, block + 33, 0.0f);
  }
  if (ZOLT_MixControls == 1) {
    for (int s = 0; s < kBlockSlots; ++s) ZOLT_Control[kBlockSlots + s] += ZOLT_Control[s];
    ZOLT_Control[kBlockSlots + CtlAxisX] = std::clamp(ZOLT_Control[kBlockSlots + CtlAxisX], -1.0f, 1.0f);
    ZOLT_Control[kBlockSlots + CtlAxisY] = std::clamp(ZOLT_Control[kBlockSlots + CtlAxisY], -1.0f, 1.0f);
  }
  return 0;
}

float PlayKey(int slot, int player) {
  if (slot == 99) slot = CtlBack;
  if (slot < 0 || slot >= kBlockSlots) return 0;
  if (player == -2) {
    float sum = 0;
    for (int b = 0; b < 5; ++b) sum += ZOLT_Control[kBlockSlots * b + slot];
    return sum;
  }
  // Players 4 and 5 (and anything else) have no block.
  const float* block = PlayerBlock(player);
  return block ? block[slot] : 0;
}

float ControlX(int player, int stick) {
  if (mdAll > 0 && (player == -1 || player == 0)) return mPadx;
  if (player < -1 || player > 3) return 0;
  const float* block = PlayerBlock(player);
  if (stick == 0) return block[CtlAxisX];
  if (stick == 1) return block[CtlRightX];
  return 0;
}

int GuessControlMethod() {
  KeyPadMouse = 1;
  for (int s = CtlButton1; s <= CtlButton4; ++s) {
    if (ZOLT_Control[s] != 0) KeyPadMouse = 0;
  }
  if (mdAll > 0) KeyPadMouse = 2;
  return 0;
}

void LockKeys() {
  kdis.fill(1);
  mdis.fill(1);
}

int MouseIn(float x, float y, float w, float h) {
  for (int i = 0; i < 10; ++i) {
    const float* t = ZOLT_Touch.data() + 10 * i;
    if (t[TouchHeld] != 1) continue;
    if (x <= t[TouchPosX] && t[TouchPosX] <= x + w && y <= t[TouchPosY] && t[TouchPosY] <= y + h) {
      return 1;
    }
  }
  return 0;
}

int MouseIn_Centered(float x, float y, float w, float h) { return MouseIn(x - w / 2, y - h / 2, w, h); }

int MouseIn_Radius(float x, float y, float r) {
  for (int i = 0; i < 10; ++i) {
    const float* t = ZOLT_Touch.data() + 10 * i;
    if (t[TouchHeld] == 1 && Dist(x, y, t[TouchPosX], t[TouchPosY]) <= r) return 1;
  }
  return 0;
}

float Dist(float x1, float y1, float x2, float y2) {
  const double dx = static_cast<double>(x2) - x1;
  const double dy = static_cast<double>(y2) - y1;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

int MixControls(int flag) {
  ZOLT_MixControls = flag;
  return 0;
}

int AllowMouseAnalogue(int flag) {
  ZOLT_AllowMouseControl = flag;
  return 0;
}

int SetOUYA(int flag) {
  isOuya = flag;
  if (flag == 1) {
    HasQuit = 1;
    ZOLT_AllowMouseControl = 0;
  }
  return 0;
}

}  // namespace zolt
