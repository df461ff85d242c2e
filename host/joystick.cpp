// joystick.cpp: the two raw joystick layouts and the gamepad mapping.
#include "host/joystick.h"

#include <array>

namespace {
// Device button for framework buttons 0..13.
constexpr std::array<int, 14> kPadLayoutButtons = {0, 1, 2, 3, 4, 5, 6, 7, 13, 10, 11, 12, 8, 9};
// Device button for framework buttons 0..13 on any device that is not the pad layout: framework
// button 0 reads device button 1, and framework button 2 reads device button 0.
constexpr std::array<int, 14> kOtherButtons = {1, 2, 0, 3, 4, 5, 8, 9, 15, 12, 13, 14, 10, 11};
// Gamepad button for framework buttons 0..13: the same meanings as the pad layout above.
constexpr std::array<int, 14> kGamepadButtons = {
    kPadA,        kPadB,           kPadX,         kPadY,         kPadLeftBumper,
    kPadRightBumper, kPadBack,     kPadStart,     kPadDpadLeft,  kPadDpadUp,
    kPadDpadRight, kPadDpadDown,   kPadLeftThumb, kPadRightThumb};
}  // namespace

void MapJoystick(const float* axes, int axisCount, const unsigned char* buttonStates,
                 int buttonCount, float* joyx, float* joyy, float* joyz, bool* buttons) {
  auto axis = [&](int i) { return i < axisCount ? axes[i] : 0.0f; };
  auto pressed = [&](int i) { return i < buttonCount && buttonStates[i] == 1; };
  // The pad layout is chosen only by these exact counts. A device with 6 axes and 14 buttons, or
  // with 5 axes and 15 buttons, takes the other layout.
  const bool pad = axisCount == 5 && buttonCount == 14;
  if (pad) {
    joyx[0] = axis(0);
    joyy[0] = -axis(1);
    joyz[0] = axis(2);
    joyx[1] = axis(4);
    joyy[1] = -axis(3);
    // Axis 2 carries both triggers, so each side reads it with its own sign: axis 2 at 0.6 gives
    // joyz[0] = 0.6 and joyz[1] = -0.6.
    joyz[1] = -axis(2);
  } else {
    joyx[0] = axis(0);
    joyy[0] = axis(1);
    // Here the triggers are digital: device buttons 6 and 7 give exactly 0 or 1.
    joyz[0] = pressed(6) ? 1.0f : 0.0f;
    joyx[1] = axis(2);
    joyy[1] = -axis(3);
    joyz[1] = pressed(7) ? 1.0f : 0.0f;
  }
  const auto& map = pad ? kPadLayoutButtons : kOtherButtons;
  // Framework buttons 14..31 are always cleared. The b < 14 test runs first, so map is never
  // indexed past its 14 entries.
  for (int b = 0; b < 32; ++b) buttons[b] = b < 14 && pressed(map[b]);
}

void MapGamepad(const float* axes, const unsigned char* buttonStates, float* joyx, float* joyy,
                float* joyz, bool* buttons) {
  joyx[0] = axes[kPadLeftX];
  joyy[0] = axes[kPadLeftY];
  joyx[1] = axes[kPadRightX];
  joyy[1] = axes[kPadRightY];
  // Triggers rest at -1 in the gamepad state; the framework's rest at 0.
  joyz[0] = (axes[kPadLeftTrigger] + 1) * 0.5f;
  joyz[1] = (axes[kPadRightTrigger] + 1) * 0.5f;
  // kGamepadButtons has no kPadGuide entry, so the guide button never reaches a framework button.
  for (int b = 0; b < 32; ++b) buttons[b] = b < 14 && buttonStates[kGamepadButtons[b]] == 1;
}

void StandardGamepadState(const double* axes, int axisCount, const double* buttonValues,
                          const bool* buttonPressed, int buttonCount, float* padAxes,
                          unsigned char* padButtons) {
  auto axis = [&](int i) { return i < axisCount ? static_cast<float>(axes[i]) : 0.0f; };
  auto value = [&](int i) { return i < buttonCount ? buttonValues[i] : 0.0; };
  auto pressed = [&](int i) -> unsigned char {
    // Whether the button's index is within buttonCount is tested before the arrays are read. A
    // half-travel analogue value also counts as pressed when the digital flag is false.
    return i < buttonCount && (buttonPressed[i] || buttonValues[i] >= 0.5) ? 1 : 0;
  };
  padAxes[kPadLeftX] = axis(0);
  padAxes[kPadLeftY] = axis(1);
  padAxes[kPadRightX] = axis(2);
  padAxes[kPadRightY] = axis(3);
  // Trigger travel becomes -1..1: a value of 0.25 gives -0.5. A trigger the device lacks reads 0,
  // so it gives -1, the rest position.
  padAxes[kPadLeftTrigger] = static_cast<float>(value(6) * 2 - 1);
  padAxes[kPadRightTrigger] = static_cast<float>(value(7) * 2 - 1);
  // The standard mapping's button for each gamepad-state button, in the state's order.
  constexpr int kFrom[kPadButtons] = {0, 1, 2, 3, 4, 5, 8, 9, 16, 10, 11, 12, 15, 13, 14};
  // The state's back button (index 6) reads standard button 8, and guide (index 8) reads standard
  // button 16.
  for (int b = 0; b < kPadButtons; ++b) padButtons[b] = pressed(kFrom[b]);
}
