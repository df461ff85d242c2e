// joystick.h: maps a joystick's raw axes and buttons onto the framework's two sticks, two
// triggers and 32 buttons. Shared by the GLFW host and the headless host's fake joysticks.
#pragma once

// Fills joyx, joyy, joyz (two floats each) and buttons (32 flags) from the device's arrays.
// A device with exactly 5 axes and 14 buttons uses the pad layout with analogue triggers on
// one shared axis; any other device uses the layout with digital triggers on buttons 6 and 7.
// The device arrays are never read beyond the counts given: an axis the device lacks reads 0,
// a button it lacks is not pressed. buttonStates holds 1 (pressed) or 0 per button.
void MapJoystick(const float* axes, int axisCount, const unsigned char* buttonStates,
                 int buttonCount, float* joyx, float* joyy, float* joyz, bool* buttons);
