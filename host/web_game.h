// web_game.h: the browser host: the game on a page's canvas, driven by the browser's animation
// frames. A second host beside the GLFW one, not a fork: the same kit, game and data, the same
// loop pass and event dispatch; only the window system differs.
//
// Everything runs on the page's one thread: the page's event handlers (web/library_gorbulin.js)
// hand input to the host between animation frames, and each frame runs the loop pass.
#pragma once

#include <array>

#include "host/zu_game.h"

class ZuWebGame : public ZuLoopGame {
 public:
  ZuWebGame();
  ~ZuWebGame() override;

  static ZuWebGame* _webGame;

  // Makes the WebGL context on the page's canvas, installs the page's handlers and starts the
  // game; the browser then runs Frame once per animation frame. False (with a message on the
  // page) when the browser cannot draw.
  bool Start();
  // One animation frame: the loop pass (render, then the updates that are due).
  void Frame();
  // The page's start screen after a quit was left: the game goes on where it was, with no key
  // held and nothing pressed since.
  void ResumeAfterQuit();

  // --- What the page's handlers report (input goes into the loop's event queue) ---
  // kind 1 down, 2 up; code and key as the KeyboardEvent has them; mods: 1 Control, 2 Alt,
  // 4 Meta, 8 a key repeat. Returns whether the game has a use for the key.
  bool PageKey(int kind, const char* code, const char* key, int mods);
  void PageMouse(int event, int button, float x, float y);  // ZuGameEvent kinds, device pixels
  void PageTouch(int event, int slot, float x, float y);
  void PageFocus(bool focused, bool hidden);
  void PageResize(int width, int height);  // the canvas's backing store, in device pixels

  // --- ZuLoopGame ---
  double GetTime() override;
  void Sleep(double seconds) override {}  // the browser waits for the next frame itself
  void SwapBuffers() override {}          // the browser shows the frame when the step returns
  void UpdateEvents() override;

  // --- ZuGame ---
  int Millisecs() override;
  int GetDeviceWidth() override { return _width; }
  int GetDeviceHeight() override { return _height; }
  // A page has no window to make: the fullscreen bit asks the browser for fullscreen, anything
  // else leaves it. The canvas follows the page's size.
  void SetDeviceWindow(int width, int height, int flags) override;
  std::vector<ZuDisplayMode> GetDisplayModes() override;
  std::shared_ptr<ZuDisplayMode> GetDesktopMode() override;
  void SetMouseVisible(bool visible) override;
  void OpenUrl(const String& url) override;
  // "kestle://data/..." is the data folder packed with the page ("/data/..."); the state
  // file is not a file here but the profile in the browser's storage (below).
  String PathToFilePath(const String& path) override;
  // The profile lives in the page's IndexedDB, written whole in one transaction per save.
  int SaveState(const String& state) override;
  String LoadState() override;
  int CountJoysticks(bool update) override;
  bool PollJoystick(int port, float* joyx, float* joyy, float* joyz, bool* buttons) override;

 private:
  int _width = 640;  // the canvas's backing store, device pixels
  int _height = 480;
  bool _focused = false;
  bool _hidden = false;
  bool _gamepadsOpen = false;
};
