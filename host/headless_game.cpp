// headless_game.cpp: the host without a window: injected clock, recorded sleeps and window
// requests, fake joysticks.
#include "host/headless_game.h"

#include "host/files.h"
#include "host/joystick.h"

ZuHeadlessGame::ZuHeadlessGame() = default;

// Truncates the injected seconds toward zero, so a clock of 2.5009 reads 2500.
int ZuHeadlessGame::Millisecs() { return static_cast<int>(now * 1000); }

void ZuHeadlessGame::Sleep(double seconds) {
  // The sleep is rounded down to whole milliseconds before it is both recorded and applied, so
  // 0.0167 s is listed as 16 and moves the clock by exactly 0.016 s; the list of sleeps and the
  // clock therefore always agree.
  const int ms = static_cast<int>(seconds * 1000);
  sleeps.push_back(ms);
  if (canWait) now += ms / 1000.0;
}

void ZuHeadlessGame::UpdateEvents() {
  // Test input is posted first and the focus state applied after it, the same order the window
  // host follows within a pass.
  if (onEvents) onEvents();
  FocusChanged(focused, iconified);
}

void ZuHeadlessGame::SetDeviceWindow(int width, int height, int flags) {
  windowRequests.push_back({width, height, flags});
  _width = width;
  _height = height;
  _hadFocus = false;  // like a fresh window: no suspend until it has been focused once
}

std::shared_ptr<ZuDisplayMode> ZuHeadlessGame::GetDesktopMode() {
  auto mode = std::make_shared<ZuDisplayMode>();
  mode->width = desktopWidth;
  mode->height = desktopHeight;
  return mode;
}

// Fills the ports with the ids of present fake joysticks in id order, at most four; with ids 2 and
// 5 present, port 0 is id 2 and port 1 is id 5.
void ZuHeadlessGame::ScanJoysticks() {
  _joysticksScanned = true;
  _joystickCount = 0;
  for (int id = 0; id < static_cast<int>(fakeJoysticks.size()) && _joystickCount < 4; ++id) {
    if (fakeJoysticks[id].present) _joysticks[_joystickCount++] = id;
  }
}

int ZuHeadlessGame::CountJoysticks(bool update) {
  // The first call scans even without update, so the count is never read from an unscanned table.
  if (update || !_joysticksScanned) ScanJoysticks();
  return _joystickCount;
}

bool ZuHeadlessGame::PollJoystick(int port, float* joyx, float* joyy, float* joyz,
                                  bool* buttons) {
  if (!_joysticksScanned) ScanJoysticks();
  if (port < 0 || port >= _joystickCount) return false;
  const FakeJoystick& pad = fakeJoysticks[_joysticks[port]];
  if (!pad.present) return false;  // pulled out, and no rescan yet
  // A pad with a gamepad mapping goes through the fixed gamepad layout; any other passes its raw
  // axis and button counts.
  if (pad.gamepad) {
    MapGamepad(pad.padAxes.data(), pad.padButtons.data(), joyx, joyy, joyz, buttons);
    return true;
  }
  MapJoystick(pad.axes.data(), static_cast<int>(pad.axes.size()), pad.buttons.data(),
              static_cast<int>(pad.buttons.size()), joyx, joyy, joyz, buttons);
  return true;
}

String ZuHeadlessGame::PathToFilePath(const String& path) {
  // An empty appDirectory falls back to the executable's directory.
  return MapResourcePath(path, appDirectory.empty() ? ExecutableDirectory() : appDirectory);
}
