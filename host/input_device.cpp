// input_device.cpp: SKELETON - replaced by the host implementation.
#include "host/input_device.h"

void InputDevice::KeyEvent(int, int) {}
void InputDevice::MouseEvent(int, int, float, float) {}
void InputDevice::TouchEvent(int, int, float, float) {}
void InputDevice::MotionEvent(int, int, float, float, float) {}
void InputDevice::PutKeyHit(int) {}
void InputDevice::BeginUpdate() {}
void InputDevice::EndUpdate() {}
int InputDevice::KeyHit(int key) const { return key > 0 && key < 512 ? keyHit[key] : 0; }
bool InputDevice::KeyDown(int key) const { return key > 0 && key < 512 ? keyDown[key] : false; }
int InputDevice::GetChar() { return 0; }
float InputDevice::TouchX(int i) const { return i >= 0 && i < 32 ? touchX[i] : 0; }
float InputDevice::TouchY(int i) const { return i >= 0 && i < 32 ? touchY[i] : 0; }
float InputDevice::JoyX(int index, int unit) const { return joyStates[unit].joyx[index]; }
float InputDevice::JoyY(int index, int unit) const { return joyStates[unit].joyy[index]; }
float InputDevice::JoyZ(int index, int unit) const { return joyStates[unit].joyz[index]; }

namespace input {
void SetInputDevice(std::shared_ptr<InputDevice> dev) { device = std::move(dev); }
bool KeyDown(int key) { return device->KeyDown(key); }
int KeyHit(int key) { return device->KeyHit(key); }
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
