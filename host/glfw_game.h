// glfw_game.h: the desktop host on GLFW: window, loop, callbacks, joysticks, process entry.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "host/input_device.h"  // KeyToChar
#include "host/zu_game.h"

struct GLFWwindow;

// Counts created windows (and so OpenGL contexts); 0 until the first window exists.
// A surface whose texture was made under another value must make it again.
extern int glfwGraphicsSeq;

// SetDeviceWindow flag bits.
enum : int {
  kWindowFullscreen = 1,
  kWindowResizable = 2,
  kWindowDecorated = 4,
  kWindowFloating = 8,
  kWindowDepthBuffer = 16,
  kWindowSingleBuffered = 32,
  kWindowSecondMonitor = 64,
};

class ZuGlfwGame : public ZuLoopGame {
 public:
  ZuGlfwGame();
  ~ZuGlfwGame() override;

  static ZuGlfwGame* _glfwGame;
  // Set before Main: the first window is fullscreen at the desktop size instead of a
  // 640 x 480 window (falls back to the window when no desktop mode is known).
  static inline bool startFullscreen = false;
  // Pictures (resource paths) of the window's icon in several sizes, for the window system to
  // choose from; set before Main. Ones that fail to load are left out.
  static inline std::vector<String> windowIconPaths;

  // The fixed-rate loop: creates the 640 x 480 window (larger by the desktop's content scale,
  // see SetDeviceWindow), starts the game and runs passes until the window is asked to close
  // for good (a close request from the window system ends the process through the game
  // instead).
  void Run();
  // Runs the game from the journal being replayed instead of the devices, in a window at
  // normal speed, until the journal ends, the game quits or the window is closed; the result
  // (a journal::PlayResult) is kept in replayResult.
  void RunReplay();
  int replayResult = -1;
  void UpdateEvents() override;
  double GetTime() override;
  void Sleep(double seconds) override;
  void SwapBuffers() override;
  GLFWwindow* Window() const { return _window; }

  int Millisecs() override;
  int CountJoysticks(bool update) override;
  bool PollJoystick(int port, float* joyx, float* joyy, float* joyz, bool* buttons) override;
  void OpenUrl(const String& url) override;
  void SetMouseVisible(bool visible) override;
  // The device size is the framebuffer size in pixels, which on a scaled (HiDPI) desktop
  // differs from the window size in screen coordinates.
  int GetDeviceWidth() override;
  int GetDeviceHeight() override;
  void GetDrawableSize(int* width, int* height) override;
  // Makes the window anew. A window's width and height are those of a screen of scale 1: on a
  // desktop with a content scale above 1 the window system makes it larger by that scale (1280
  // x 960 for 640 x 480 at scale 2). A fullscreen window takes the monitor's mode as asked.
  void SetDeviceWindow(int width, int height, int flags) override;
  std::vector<ZuDisplayMode> GetDisplayModes() override;
  std::shared_ptr<ZuDisplayMode> GetDesktopMode() override;
  void SetSwapInterval(int interval) override;
  String PathToFilePath(const String& path) override;

  static void OnKey(GLFWwindow* window, int key, int scancode, int action, int mods);
  static void OnChar(GLFWwindow* window, unsigned int codepoint);
  static void OnMouseButton(GLFWwindow* window, int button, int action, int mods);
  static void OnCursorPos(GLFWwindow* window, double x, double y);
  static void OnWindowSize(GLFWwindow* window, int width, int height);
  static void OnFramebufferSize(GLFWwindow* window, int width, int height);
  static void OnWindowClose(GLFWwindow* window);
  // A joystick was connected or disconnected: the next poll finds the joysticks anew.
  static void OnJoystick(int jid, int event);
  // Adds gamepad mappings in the SDL_GameControllerDB format, as users provide them: the file
  // gamecontrollerdb.txt in the working directory, then the variable SDL_GAMECONTROLLERCONFIG.
  // GLFW's own database covers the common pads; these add to it or override it.
  static void LoadGamepadMappings();

 protected:
  // Desktop video mode at start: width, height, red, green, blue bits, refresh rate.
  struct DesktopMode {
    int width = 0, height = 0, redBits = 0, greenBits = 0, blueBits = 0, refreshRate = 0;
  };
  DesktopMode _desktopMode;
  GLFWwindow* _window = nullptr;
  int _width = 0;   // device size in framebuffer pixels
  int _height = 0;
  int _windowWidth = 0;   // window size in screen coordinates (cursor positions use them)
  int _windowHeight = 0;
  int _swapInterval = 1;
  String _appDir;
  String _internalDir;
  std::array<int, 4> joysticks{};
  int joystickCount = 0;
  bool joysticksScanned = false;

  // Test aids, read from the environment when the host is made (documented in the README):
  //   GORBULIN_RENDER_DELAY_MS=N   every render takes N more milliseconds (1..10000), so that
  //                                the game runs behind as on a busy machine;
  //   GORBULIN_CAPTURE_FRAME=U:F   the first frame drawn after update U (the journal's update
  //                                numbers) is written to the file F as a binary PPM picture of
  //                                the window's pixels, just before it is shown.
  struct TestAids {
    int renderDelayMs = 0;
    int captureUpdate = -1;
    std::string capturePath;
  };
  static TestAids ReadTestAids();
  void CaptureFrame(const std::string& path) const;
  TestAids _testAids;

  bool _scaleWithDesktop = true;  // windows grow with the desktop's content scale (not a replay's)
  int _fitWidth = 0, _fitHeight = 0;  // the pixel size last asked of a replay's window
  // Asks the window system for a window of width x height pixels (a replay's window follows
  // the recorded device size); once per size, as the window system may decline.
  void FitWindowToPixels(int width, int height);
  void ScanJoysticks();
  void SetWindowIcon();
  // A cursor position in window coordinates scaled to framebuffer pixels.
  void ToDevicePixels(double& x, double& y) const;
};

class ZuKestleGame : public ZuGlfwGame {
 public:
  // The process entry. createApp runs the game's zuMain: it creates the game's App object.
  static int Main(int argc, const char** argv, void (*createApp)());
};

// The monitor a fullscreen window goes on, from the monitor count and the SetDeviceWindow
// flags: the second monitor when asked for and present, else the first; -1 when there is no
// monitor at all (the window is then made windowed instead).
int FullscreenMonitorIndex(int monitorCount, int flags);

// Framework key code for a GLFW key code, 0 when the key has none.
int TransKey(int glfwKey);
