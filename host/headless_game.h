// headless_game.h: a host without a window, with an injected clock, for tests, tools and
// benchmarks. The whole kit and game can be created, updated and (with a recording graphics
// device) rendered through it.
#pragma once

#include <array>
#include <vector>

#include "host/zu_game.h"

class ZuHeadlessGame : public ZuGame {
 public:
  ZuHeadlessGame();

  // The injected clock, in seconds since start; Millisecs() truncates it.
  double now = 0;
  void AdvanceTime(double seconds) { now += seconds; }

  // Device size as a window would report it.
  void SetDeviceSize(int width, int height) { _width = width; _height = height; }

  // A fake joystick per GLFW id 0..15, as raw axes and buttons; the host maps them with the
  // same layouts as the GLFW host.
  struct FakeJoystick {
    bool present = false;
    std::vector<float> axes;
    std::vector<unsigned char> buttons;  // 1 = pressed
  };
  std::array<FakeJoystick, 16> fakeJoysticks{};

  // Calls of SetDeviceWindow, in order: width, height, flags.
  struct WindowRequest {
    int width, height, flags;
  };
  std::vector<WindowRequest> windowRequests;

  // Directory that "kestle://" paths are mapped below; empty means the executable's directory.
  String appDirectory;

  String PathToFilePath(const String& path) override;
  int Millisecs() override;
  int GetDeviceWidth() override { return _width; }
  int GetDeviceHeight() override { return _height; }
  void SetDeviceWindow(int width, int height, int flags) override;
  std::shared_ptr<ZuDisplayMode> GetDesktopMode() override;
  int CountJoysticks(bool update) override;
  bool PollJoystick(int port, float* joyx, float* joyy, float* joyz, bool* buttons) override;

  // Desktop mode reported to the game (fullscreen requests use it).
  int desktopWidth = 1920;
  int desktopHeight = 1080;

 private:
  int _width = 640;
  int _height = 480;
  std::array<int, 4> _joysticks{};
  int _joystickCount = 0;
  bool _joysticksScanned = false;
};
