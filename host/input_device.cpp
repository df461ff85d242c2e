// input_device.cpp: the input device's key, character, pointer, touch and joystick state, and
// the input:: module functions.
#include "host/input_device.h"

#include "host/zu_game.h"

int KeyToChar(int key) {
  switch (key) {
    case 8: case 9: case 13: case 27:
      return key;
    case 46:
      return 127;
    case 33: case 34: case 35: case 36: case 37: case 38: case 39: case 40: case 45:
      return key | 0x10000;
    default:
      return 0;
  }
}

namespace {
constexpr int kKeyCount = 512;
bool ValidKey(int key) { return key >= 0 && key < kKeyCount; }
}  // namespace

void InputDevice::PutKeyHit(int key) {
  if (!ValidKey(key) || keyHitPut >= static_cast<int>(keyHitQueue.size())) return;
  keyHit[key] += 1;
  keyHitQueue[keyHitPut++] = key;
}

void InputDevice::KeyEvent(int event, int data) {
  switch (event) {
    case ZuGameEvent::KeyDown:
      // Codes outside the key table come from no real source; they are ignored rather than
      // written past the table.
      if (!ValidKey(data) || keyDown[data]) return;  // a repeat neither counts nor queues
      keyDown[data] = true;
      PutKeyHit(data);
      // The left mouse button and the first touch mirror each other.
      if (data == KEY_LMB) {
        keyDown[KEY_TOUCH0] = true;
        PutKeyHit(KEY_TOUCH0);
      } else if (data == KEY_TOUCH0) {
        keyDown[KEY_LMB] = true;
        PutKeyHit(KEY_LMB);
      }
      break;
    case ZuGameEvent::KeyUp:
      if (!ValidKey(data) || !keyDown[data]) return;
      keyDown[data] = false;
      if (data == KEY_LMB) keyDown[KEY_TOUCH0] = false;
      if (data == KEY_TOUCH0) keyDown[KEY_LMB] = false;
      break;
    case ZuGameEvent::KeyChar:
      if (charPut < static_cast<int>(charQueue.size())) charQueue[charPut++] = data;
      break;
    default:
      break;
  }
}

void InputDevice::MouseEvent(int event, int data, float x, float y) {
  switch (event) {
    case ZuGameEvent::MouseDown:
      KeyEvent(ZuGameEvent::KeyDown, KEY_LMB + data);
      break;
    case ZuGameEvent::MouseUp:
      KeyEvent(ZuGameEvent::KeyUp, KEY_LMB + data);
      return;  // a release does not move the pointer
    case ZuGameEvent::MouseMove:
      break;
    default:
      return;
  }
  mouseX = x;
  mouseY = y;
  touchX[0] = x;
  touchY[0] = y;
}

void InputDevice::TouchEvent(int event, int data, float x, float y) {
  // Only 32 fingers are tracked; others are ignored.
  if (data < 0 || data >= static_cast<int>(touchX.size())) return;
  switch (event) {
    case ZuGameEvent::TouchDown:
      KeyEvent(ZuGameEvent::KeyDown, KEY_TOUCH0 + data);
      break;
    case ZuGameEvent::TouchUp:
      KeyEvent(ZuGameEvent::KeyUp, KEY_TOUCH0 + data);
      return;
    case ZuGameEvent::TouchMove:
      break;
    default:
      return;
  }
  touchX[data] = x;
  touchY[data] = y;
  if (data == 0) {
    mouseX = x;
    mouseY = y;
  }
}

void InputDevice::MotionEvent(int event, int, float x, float y, float z) {
  if (event != ZuGameEvent::MotionAccel) return;
  accelX = x;
  accelY = y;
  accelZ = z;
}

void InputDevice::BeginUpdate() {
  ZuGame* host = ZuGame::_game;
  if (!host) return;
  bool polling = true;
  for (int unit = 0; unit < static_cast<int>(joyStates.size()); ++unit) {
    JoyState& state = joyStates[unit];
    // Units after the first missing one are not polled.
    polling = polling && host->ReadJoystick(unit, state.joyx.data(), state.joyy.data(),
                                            state.joyz.data(), state.buttons.data());
    if (!polling) {
      // A unit that was there and is gone (pulled out) comes to rest: sticks centred,
      // triggers and buttons released, so that nothing it held stays held.
      if (joyPresent[unit]) {
        state.joyx.fill(0);
        state.joyy.fill(0);
        state.joyz.fill(0);
        state.buttons.fill(false);
        for (int b = 0; b < 32; ++b) keyDown[KEY_JOY0 + 32 * unit + b] = false;
      }
      joyPresent[unit] = false;
      continue;
    }
    joyPresent[unit] = true;
    for (int b = 0; b < 32; ++b) {
      const int key = KEY_JOY0 + 32 * unit + b;
      if (state.buttons[b]) {
        if (!keyDown[key]) {
          keyDown[key] = true;
          PutKeyHit(key);
        }
      } else {
        keyDown[key] = false;
      }
    }
  }
}

void InputDevice::EndUpdate() {
  for (int i = 0; i < keyHitPut; ++i) keyHit[keyHitQueue[i]] = 0;
  keyHitPut = 0;
  charGet = 0;
  charPut = 0;
}

int InputDevice::KeyHit(int key) const { return key > 0 && key < kKeyCount ? keyHit[key] : 0; }
bool InputDevice::KeyDown(int key) const { return key > 0 && key < kKeyCount && keyDown[key]; }
bool InputDevice::KeyHeld(int key) const { return KeyDown(key) || KeyHit(key) > 0; }

int InputDevice::GetChar() {
  if (charGet >= charPut) return 0;
  return charQueue[charGet++];
}

float InputDevice::TouchX(int i) const { return i >= 0 && i < 32 ? touchX[i] : 0; }
float InputDevice::TouchY(int i) const { return i >= 0 && i < 32 ? touchY[i] : 0; }
// A stick index other than 0 or 1, or a unit other than 0..3, reads 0 instead of memory
// beyond the joystick table.
namespace {
bool ValidStick(int index, int unit) { return index >= 0 && index < 2 && unit >= 0 && unit < 4; }
}  // namespace
float InputDevice::JoyX(int index, int unit) const {
  return ValidStick(index, unit) ? joyStates[unit].joyx[index] : 0;
}
float InputDevice::JoyY(int index, int unit) const {
  return ValidStick(index, unit) ? joyStates[unit].joyy[index] : 0;
}
float InputDevice::JoyZ(int index, int unit) const {
  return ValidStick(index, unit) ? joyStates[unit].joyz[index] : 0;
}

namespace input {
void SetInputDevice(std::shared_ptr<InputDevice> dev) { device = std::move(dev); }
bool KeyDown(int key) { return device->KeyDown(key); }
int KeyHit(int key) { return device->KeyHit(key); }
bool KeyHeld(int key) { return device->KeyHeld(key); }
int GetChar() { return device->GetChar(); }
bool MouseDown(int button) { return device->KeyDown(1 + button); }
float MouseX() { return device->MouseX(); }
float MouseY() { return device->MouseY(); }
bool TouchDown(int index) { return device->KeyDown(384 + index); }
float TouchX(int index) { return device->TouchX(index); }
float TouchY(int index) { return device->TouchY(index); }
bool JoyDown(int button, int unit) { return device->KeyDown(256 | (unit << 5 | button)); }
float JoyX(int index, int unit) { return device->JoyX(index, unit); }
float JoyY(int index, int unit) { return device->JoyY(index, unit); }
}  // namespace input
