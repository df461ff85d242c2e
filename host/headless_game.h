// headless_game.h: a host without a window, with an injected clock, for tests, tools and
// benchmarks. The whole kit and game can be created, updated and (with a recording graphics
// device) rendered through it, either by calling the dispatch operations directly or by
// running the same loop pass as the window host.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "host/zu_game.h"

class ZuHeadlessGame : public ZuLoopGame {
 public:
  ZuHeadlessGame();

  // The injected clock, in seconds since start; Millisecs() truncates it.
  double now = 0;
  void AdvanceTime(double seconds) { now += seconds; }

  // Device size as a window would report it.
  void SetDeviceSize(int width, int height) { _width = width; _height = height; }
  // The drawable the renderer draws into, when a test makes it differ from the device size (a
  // replay shown in a window of another size); 0 x 0: the device size.
  int drawableWidth = 0, drawableHeight = 0;
  void GetDrawableSize(int* width, int* height) override {
    *width = drawableWidth > 0 ? drawableWidth : _width;
    *height = drawableHeight > 0 ? drawableHeight : _height;
  }

  // A fake joystick per GLFW id 0..15, as raw axes and buttons, or, for one with a gamepad
  // mapping, as its gamepad state; the host maps them as the GLFW host does.
  struct FakeJoystick {
    bool present = false;
    std::vector<float> axes;
    std::vector<unsigned char> buttons;  // 1 = pressed
    bool gamepad = false;                // has a gamepad mapping: padAxes and padButtons count
    std::array<float, 6> padAxes{0, 0, 0, 0, -1, -1};  // GamepadAxis order; triggers rest at -1
    std::array<unsigned char, 15> padButtons{};        // GamepadButton order
  };
  std::array<FakeJoystick, 16> fakeJoysticks{};
  // What the window host does when the window system reports a joystick connected or
  // disconnected: the next poll finds the joysticks anew.
  void JoystickConnectionChanged() { _joysticksScanned = false; }

  // Calls of SetDeviceWindow, in order: width, height, flags.
  struct WindowRequest {
    int width, height, flags;
  };
  std::vector<WindowRequest> windowRequests;

  // Directory that "kestle://" paths are mapped below; empty means the executable's directory.
  String appDirectory;

  // --- The loop pass (LoopPass) without a window ---
  // Every sleep the pass asked for, in whole milliseconds; a sleep advances the clock by it,
  // unless the host cannot wait (canWait false, as a browser's host): then a test moves the
  // clock between passes, as the display's frames would.
  std::vector<int> sleeps;
  bool canWait = true;
  // Buffer swaps so far (one per pass).
  int swaps = 0;
  // Whether the "window" has focus; applied after the events of every pass.
  bool focused = true;
  // Whether the "window" is minimised; applied with the focus.
  bool iconified = false;
  // Called where the window host polls its events: a test posts input here (PostKeyEvent and
  // its siblings), as the window host's callbacks do, for the loop to hand over.
  std::function<void()> onEvents;

  double GetTime() override { return now; }
  void Sleep(double seconds) override;
  void SwapBuffers() override { ++swaps; }
  void UpdateEvents() override;

  String PathToFilePath(const String& path) override;
  int Millisecs() override;
  int GetDeviceWidth() override { return _width; }
  int GetDeviceHeight() override { return _height; }
  void SetDeviceWindow(int width, int height, int flags) override;
  std::vector<ZuDisplayMode> GetDisplayModes() override { return displayModes; }
  std::shared_ptr<ZuDisplayMode> GetDesktopMode() override;
  int CountJoysticks(bool update) override;
  bool PollJoystick(int port, float* joyx, float* joyy, float* joyz, bool* buttons) override;

  // Desktop mode reported to the game (fullscreen requests use it).
  int desktopWidth = 1920;
  int desktopHeight = 1080;
  // Display modes reported to the game, as a monitor would list them.
  std::vector<ZuDisplayMode> displayModes;

 private:
  int _width = 640;
  int _height = 480;
  std::array<int, 4> _joysticks{};
  int _joystickCount = 0;
  bool _joysticksScanned = false;
  void ScanJoysticks();
};
