// app.h: the framework's application module: App (the game's base class), GameDelegate (which
// owns the graphics, audio and input devices and turns host calls into App calls) and the
// app:: functions the game calls.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/zu_game.h"

class gxtkGraphics;
class gxtkAudio;
class InputDevice;

// The game's base class. The game derives its main class and overrides the four operations.
class App : public std::enable_shared_from_this<App> {
 public:
  virtual ~App() = default;
  // Registers this object as the one application and creates the delegate; a second App is a
  // runtime error ("App has already been created").
  void New();
  virtual int OnCreate() { return 0; }
  virtual int OnResume() { return 0; }
  virtual int OnUpdate() { return 0; }
  virtual int OnRender() { return 0; }
  int OnLoading() { return 0; }
  int OnResize() { return 0; }
  int OnSuspend() { return 0; }
  int OnClose();  // ends the program
  int OnBack();   // ends the program
  // Called once by app::EndApp just before the process ends, to let go of what the game holds
  // outside the process (an open connection). Ending the program from here ends it at once.
  virtual int OnEnd() { return 0; }
};

class GameDelegate : public ZuGameDelegate {
 public:
  std::shared_ptr<gxtkGraphics> _graphics;
  std::shared_ptr<gxtkAudio> _audio;
  std::shared_ptr<InputDevice> _input;

  void StartGame() override;
  void SuspendGame() override;
  void ResumeGame() override;
  void UpdateGame() override;
  void RenderGame() override;
  void KeyEvent(int event, int data) override;
  void MouseEvent(int event, int data, float x, float y) override;
  void TouchEvent(int event, int data, float x, float y) override;
  void MotionEvent(int event, int data, float x, float y, float z) override;
  void DiscardGraphics() override;
};

class DisplayMode {
 public:
  DisplayMode(int w, int h) : width(w), height(h) {}
  int Width() const { return width; }
  int Height() const { return height; }
  int width;
  int height;
};

namespace app {
inline std::shared_ptr<App> _app;
inline std::shared_ptr<GameDelegate> _delegate;
inline ZuGame* _game = nullptr;  // the host: follows ZuGame::_game once one exists
inline int _updateRate = 0;
inline int _devWidth = 0;
inline int _devHeight = 0;
inline std::vector<std::shared_ptr<DisplayMode>> _displayModes;
inline std::shared_ptr<DisplayMode> _desktopMode;

// Makes the graphics device at StartGame. Tests and tools without a window replace it (for
// example with a recording device); the default makes a gxtkGraphics.
inline std::function<std::shared_ptr<gxtkGraphics>()> MakeGraphicsDevice;

// When set, Millisecs() reads this clock instead of the host's (the game sets one that counts
// updates when asked to make every run alike).
inline std::function<int()> GameClock;

void SetUpdateRate(int updatesPerSecond);
int UpdateRate();
int Millisecs();
int DeviceWidth();
int DeviceHeight();
[[noreturn]] void EndApp();
void ValidateDeviceWindow(bool update);
String LoadState();
// Saves the state string; empty when it was saved, otherwise why it could not be.
std::string SaveState(const String& state);
void GetDate(std::vector<int>& date);
std::vector<int> GetDate();
void SetDeviceWindow(int width, int height, int flags);
std::shared_ptr<DisplayMode> DesktopMode();
std::vector<std::shared_ptr<DisplayMode>> DisplayModes();
void EnumDisplayModes();
void SetMouseVisible(bool visible);
void SetSwapInterval(int interval);
}  // namespace app
