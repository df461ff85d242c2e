// joystick.h: maps a joystick onto the framework's two sticks, two triggers and 32 buttons:
// a device with a gamepad mapping through its gamepad state, any other by its raw axes and
// buttons. Shared by the GLFW host and the headless host's fake joysticks.
#pragma once

// Fills joyx, joyy, joyz (two floats each) and buttons (32 flags) from the device's arrays.
// A device with exactly 5 axes and 14 buttons uses the pad layout with analogue triggers on
// one shared axis; any other device uses the layout with digital triggers on buttons 6 and 7.
// The device arrays are never read beyond the counts given: an axis the device lacks reads 0,
// a button it lacks is not pressed. buttonStates holds 1 (pressed) or 0 per button.
void MapJoystick(const float* axes, int axisCount, const unsigned char* buttonStates,
                 int buttonCount, float* joyx, float* joyy, float* joyz, bool* buttons);

// A mapped gamepad's state, in the standard gamepad layout (the order of GLFW's
// GLFWgamepadstate): sticks and triggers, -1..1 each (a trigger rests at -1; a stick's y is
// -1 up), and 15 buttons, 1 = pressed.
enum GamepadAxis : int { kPadLeftX, kPadLeftY, kPadRightX, kPadRightY, kPadLeftTrigger, kPadRightTrigger, kPadAxes };
enum GamepadButton : int {
  kPadA, kPadB, kPadX, kPadY, kPadLeftBumper, kPadRightBumper, kPadBack, kPadStart, kPadGuide,
  kPadLeftThumb, kPadRightThumb, kPadDpadUp, kPadDpadRight, kPadDpadDown, kPadDpadLeft, kPadButtons
};

// Fills the outputs from a gamepad state so that every control means what it means on the
// analogue-trigger pad layout: buttons 0..13 are A, B, X, Y, left and right shoulder, back,
// start, d-pad left, up, right, down, left and right stick press; joyx/joyy are the left (0)
// and right (1) stick with y negative upwards; joyz[0] and joyz[1] are the left and right
// trigger, 0 released .. 1 fully pressed. The guide button is left to the system.
void MapGamepad(const float* axes, const unsigned char* buttonStates, float* joyx, float* joyy,
                float* joyz, bool* buttons);

// A browser's gamepad with the Gamepad API's "standard" mapping (buttons 0..16: A, B, X, Y, left
// and right shoulder, left and right trigger, back, start, left and right stick press, d-pad up,
// down, left, right, guide; axes 0..3: left x, left y, right x, right y) in the gamepad state
// above. Buttons and axes the device does not report read as released and centred; a button
// counts as pressed from half its travel, and a trigger's travel 0..1 becomes -1..1.
void StandardGamepadState(const double* axes, int axisCount, const double* buttonValues,
                          const bool* buttonPressed, int buttonCount, float* padAxes,
                          unsigned char* padButtons);
