// zu_game_event.h: the input event kinds the host passes to the delegate's input operations.
#pragma once

// Event kinds passed as the first argument of the delegate's input operations.
namespace ZuGameEvent {
enum : int {
  KeyDown = 1,
  KeyUp = 2,
  KeyChar = 3,
  MouseDown = 4,
  MouseUp = 5,
  MouseMove = 6,
  TouchDown = 7,
  TouchUp = 8,
  TouchMove = 9,
  MotionAccel = 10,
};
}
