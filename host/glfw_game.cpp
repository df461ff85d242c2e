// glfw_game.cpp: the desktop host on GLFW: process entry, window and display modes, the loop's
// clock, sleep and event polling, focus handling, input callbacks, key translation, joysticks.
#include "host/glfw_game.h"

#include <GLFW/glfw3.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/files.h"
#include "host/input_device.h"
#include "host/journal.h"
#include "host/joystick.h"
#include "host/runtime.h"

int glfwGraphicsSeq = 0;
ZuGlfwGame* ZuGlfwGame::_glfwGame = nullptr;

// --- Key translation ---

namespace {
constexpr int kKeyTableSize = 346;  // GLFW codes 32..345 are looked up

// Framework key code (Windows virtual-key number) per GLFW key code; 0 for keys without one.
constexpr std::array<unsigned char, kKeyTableSize> MakeKeyTable() {
  std::array<unsigned char, kKeyTableSize> t{};
  t[GLFW_KEY_SPACE] = 32;
  t[GLFW_KEY_APOSTROPHE] = 222;
  t['"'] = 222;
  t[GLFW_KEY_COMMA] = 188;
  t[GLFW_KEY_MINUS] = 189;
  t[GLFW_KEY_PERIOD] = 190;
  t[GLFW_KEY_SLASH] = 191;
  for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<unsigned char>(c);
  t[GLFW_KEY_SEMICOLON] = 186;
  t[GLFW_KEY_EQUAL] = 187;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<unsigned char>(c);
  t[GLFW_KEY_LEFT_BRACKET] = 219;
  t[GLFW_KEY_BACKSLASH] = 220;
  t[GLFW_KEY_RIGHT_BRACKET] = 221;
  t[GLFW_KEY_GRAVE_ACCENT] = 192;
  t['~'] = 192;
  t[GLFW_KEY_ESCAPE] = 27;
  t[GLFW_KEY_ENTER] = 13;
  t[GLFW_KEY_TAB] = 9;
  t[GLFW_KEY_BACKSPACE] = 8;
  t[GLFW_KEY_INSERT] = 45;
  t[GLFW_KEY_DELETE] = 46;
  t[GLFW_KEY_RIGHT] = 39;
  t[GLFW_KEY_LEFT] = 37;
  t[GLFW_KEY_DOWN] = 40;
  t[GLFW_KEY_UP] = 38;
  t[GLFW_KEY_PAGE_UP] = 33;
  t[GLFW_KEY_PAGE_DOWN] = 34;
  t[GLFW_KEY_HOME] = 36;
  t[GLFW_KEY_END] = 35;
  for (int f = 0; f < 12; ++f) t[GLFW_KEY_F1 + f] = static_cast<unsigned char>(112 + f);
  for (int k = 0; k < 10; ++k) t[GLFW_KEY_KP_0 + k] = static_cast<unsigned char>(96 + k);
  t[GLFW_KEY_KP_DECIMAL] = 110;
  t[GLFW_KEY_KP_DIVIDE] = 111;
  t[GLFW_KEY_KP_MULTIPLY] = 106;
  t[GLFW_KEY_KP_SUBTRACT] = 109;
  t[GLFW_KEY_KP_ADD] = 107;
  t[GLFW_KEY_LEFT_SHIFT] = 16;
  t[GLFW_KEY_RIGHT_SHIFT] = 16;
  t[GLFW_KEY_LEFT_CONTROL] = 17;
  t[GLFW_KEY_RIGHT_CONTROL] = 17;
  return t;
}
constexpr auto kKeyTable = MakeKeyTable();
}  // namespace

int TransKey(int glfwKey) {
  if ((glfwKey >= '0' && glfwKey <= '9') || (glfwKey >= 'A' && glfwKey <= 'Z')) return glfwKey;
  if (glfwKey >= 32 && glfwKey < kKeyTableSize) return kKeyTable[glfwKey];
  return 0;
}

// --- Host object ---

ZuGlfwGame::ZuGlfwGame() : _testAids(ReadTestAids()) {
  _glfwGame = this;
  if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) {
    if (const GLFWvidmode* mode = glfwGetVideoMode(monitor)) {
      _desktopMode = {mode->width,     mode->height,   mode->redBits,
                      mode->greenBits, mode->blueBits, mode->refreshRate};
    }
  }
}

ZuGlfwGame::~ZuGlfwGame() {
  if (_window) glfwDestroyWindow(_window);
  if (_glfwGame == this) _glfwGame = nullptr;
}

// --- Loop ---

void ZuGlfwGame::Run() {
  if (startFullscreen && _desktopMode.width > 0 && _desktopMode.height > 0) {
    SetDeviceWindow(_desktopMode.width, _desktopMode.height, kWindowFullscreen);
  } else {
    SetDeviceWindow(640, 480, kWindowResizable | kWindowDecorated);
  }
  StartGame();
  while (!glfwWindowShouldClose(_window)) LoopPass();
}

namespace {
// A replay's window is made (and resized) only to sizes a window system can give; a recorded
// size beyond them (or a minimised recording's 0 x 0) is shown scaled in the window there is.
bool WindowableSize(int width, int height) {
  return width > 0 && height > 0 && width <= 4096 && height <= 4096;
}
}  // namespace

void ZuGlfwGame::FitWindowToPixels(int width, int height) {
  if (!_window || !WindowableSize(width, height)) return;
  if (width == _width && height == _height) return;
  if (width == _fitWidth && height == _fitHeight) return;  // asked already; the window system decides
  _fitWidth = width;
  _fitHeight = height;
  // The window's size is set in screen coordinates, which on some window systems are larger
  // than its pixels; the ratio of the two is the framebuffer's.
  int fbw = 0, fbh = 0, ww = 0, wh = 0;
  glfwGetFramebufferSize(_window, &fbw, &fbh);
  glfwGetWindowSize(_window, &ww, &wh);
  if (fbw <= 0 || fbh <= 0 || ww <= 0 || wh <= 0) return;
  glfwSetWindowSize(_window, static_cast<int>(static_cast<long long>(width) * ww / fbw),
                    static_cast<int>(static_cast<long long>(height) * wh / fbh));
}

void ZuGlfwGame::RunReplay() {
  int width = 0, height = 0;
  journal::FirstDeviceSize(&width, &height);
  // The game sees the journal's sizes whatever the window is. The window is made with as many
  // pixels as the recording's device had, not scaled with the desktop (at desktop scale 2 a
  // 1280 x 960 recording would otherwise get a window of twice that), and follows the recorded
  // size changes after each render.
  if (!WindowableSize(width, height)) {
    width = 640;
    height = 480;
  }
  _scaleWithDesktop = false;
  SetDeviceWindow(width, height, kWindowResizable | kWindowDecorated);
  FitWindowToPixels(width, height);
  StartGame();
  const double start = glfwGetTime();
  journal::PlayHooks hooks;
  // Normal speed: the recording's updates at 60 a second; a recording that fell behind its
  // schedule is caught up here at once, as it was then.
  hooks.beforeUpdate = [&](int update) {
    const double delay = start + (update - 1) / 60.0 - glfwGetTime();
    if (delay > 0) Sleep(delay);
  };
  // Events are polled only to keep the window alive: the keys and the pointer of this session
  // do not reach the game (the host drops them while replaying).
  hooks.afterRender = [&] {
    SwapBuffers();
    glfwPollEvents();
    int w = 0, h = 0;
    if (journal::ReplayedDeviceSize(&w, &h)) FitWindowToPixels(w, h);
  };
  hooks.stopRequested = [&] { return glfwWindowShouldClose(_window) != 0; };
  replayResult = static_cast<int>(journal::Play(*this, hooks));
}

void ZuGlfwGame::UpdateEvents() {
  if (_suspended) {
    glfwWaitEvents();
  } else {
    glfwPollEvents();
  }
  FocusChanged(glfwGetWindowAttrib(_window, GLFW_FOCUSED) != 0,
               glfwGetWindowAttrib(_window, GLFW_ICONIFIED) != 0);
}

double ZuGlfwGame::GetTime() { return glfwGetTime(); }

void ZuGlfwGame::Sleep(double seconds) {
  const auto ms = static_cast<long long>(seconds * 1000);
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void ZuGlfwGame::SwapBuffers() {
  if (_testAids.renderDelayMs > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(_testAids.renderDelayMs));
  }
  if (_testAids.captureUpdate >= 0 && journal::UpdateNumber() >= _testAids.captureUpdate) {
    _testAids.captureUpdate = -1;  // the first frame drawn after that update, once
    CaptureFrame(_testAids.capturePath);
  }
  glfwSwapBuffers(_window);
}

// --- Test aids ---

ZuGlfwGame::TestAids ZuGlfwGame::ReadTestAids() {
  TestAids aids;
  if (const char* delay = std::getenv("GORBULIN_RENDER_DELAY_MS")) {
    const long ms = std::strtol(delay, nullptr, 10);
    if (ms > 0 && ms <= 10000) aids.renderDelayMs = static_cast<int>(ms);
  }
  if (const char* capture = std::getenv("GORBULIN_CAPTURE_FRAME")) {
    char* rest = nullptr;
    const long update = std::strtol(capture, &rest, 10);
    if (rest != capture && *rest == ':' && rest[1] != '\0' && update >= 0 && update < (1L << 30)) {
      aids.captureUpdate = static_cast<int>(update);
      aids.capturePath = rest + 1;
    }
  }
  return aids;
}

void ZuGlfwGame::CaptureFrame(const std::string& path) const {
  if (!_window || _width <= 0 || _height <= 0) return;
  const size_t row = static_cast<size_t>(_width) * 3;
  std::vector<unsigned char> pixels(row * static_cast<size_t>(_height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, _width, _height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "gorbulin: cannot write the captured frame %s\n", path.c_str());
    return;
  }
  std::fprintf(f, "P6\n%d %d\n255\n", _width, _height);
  // OpenGL gives the bottom row first; the picture file starts at the top.
  for (int y = _height - 1; y >= 0; --y) std::fwrite(pixels.data() + row * static_cast<size_t>(y), 1, row, f);
  std::fclose(f);
}

int ZuGlfwGame::Millisecs() { return static_cast<int>(glfwGetTime() * 1000); }

// --- Window and display modes ---

void ZuGlfwGame::SetDeviceWindow(int width, int height, int flags) {
  // A replay keeps its one window, going neither fullscreen nor back: the device sizes the game
  // sees come from the journal, and the window follows them.
  if (_window && journal::Replaying()) return;
  _hadFocus = false;
  if (_window) {
    // Release every key still held in the old window so that none stays down in the game.
    for (int key = 0; key <= GLFW_KEY_LAST; ++key) {
      const int code = TransKey(key);
      if (code != 0 && glfwGetKey(_window, key) == GLFW_PRESS) ReleaseKeyOfOldWindow(code);
    }
    glfwDestroyWindow(_window);
    _window = nullptr;
  }

  GLFWmonitor* monitor = nullptr;
  bool fullscreen = (flags & kWindowFullscreen) != 0;
  if (fullscreen) {
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    const int index = FullscreenMonitorIndex(monitors ? count : 0, flags);
    if (index >= 0) {
      monitor = monitors[index];
    } else {
      fullscreen = false;  // no monitor to go fullscreen on: fall back to a window
    }
  }

  glfwWindowHint(GLFW_RED_BITS, 8);
  glfwWindowHint(GLFW_GREEN_BITS, 8);
  glfwWindowHint(GLFW_BLUE_BITS, 8);
  glfwWindowHint(GLFW_ALPHA_BITS, 0);
  glfwWindowHint(GLFW_DEPTH_BITS, (flags & kWindowDepthBuffer) ? 32 : 0);
  glfwWindowHint(GLFW_STENCIL_BITS, 0);
  glfwWindowHint(GLFW_RESIZABLE, (flags & kWindowResizable) ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_DECORATED, (flags & kWindowDecorated) ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_FLOATING, (flags & kWindowFloating) ? GLFW_TRUE : GLFW_FALSE);
  // A window is created hidden, moved to the centre and then shown, so it never flashes
  // up at the window system's default place.
  glfwWindowHint(GLFW_VISIBLE, fullscreen ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_DOUBLEBUFFER, (flags & kWindowSingleBuffered) ? GLFW_FALSE : GLFW_TRUE);
  glfwWindowHint(GLFW_SAMPLES, 0);
  glfwWindowHint(GLFW_REFRESH_RATE, 60);
  // A window's size is asked for in pixels of a screen of scale 1: on a desktop with a larger
  // content scale (a HiDPI screen, Xft.dpi 192 on X11 gives 2) the window system makes it that
  // much larger, so the picture covers the area it would at scale 1 instead of a quarter of it.
  // Fullscreen windows take the monitor's mode and are not affected.
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, _scaleWithDesktop ? GLFW_TRUE : GLFW_FALSE);

  _window = glfwCreateWindow(width, height, "Gorbulin", monitor, nullptr);
  if (!_window) {
    zuPrint(S("glfwCreateWindow FAILED!"));
    std::abort();
  }
  glfwGraphicsSeq += 1;

  // The window system may grant another size than asked for (a scaled one on a HiDPI
  // desktop); the device size is what the framebuffer really has, in pixels.
  _windowWidth = width;
  _windowHeight = height;
  _width = width;
  _height = height;
  int w = 0, h = 0;
  glfwGetWindowSize(_window, &w, &h);
  if (w > 0 && h > 0) {
    _windowWidth = w;
    _windowHeight = h;
  }
  glfwGetFramebufferSize(_window, &w, &h);
  if (w > 0 && h > 0) {
    _width = w;
    _height = h;
  }
  if (!fullscreen) {
    // Centred by the size it really has; a window larger than the desktop keeps its top-left
    // corner (and so its title bar) on the screen.
    const int x = (_desktopMode.width - _windowWidth) / 2;
    const int y = (_desktopMode.height - _windowHeight) / 2;
    glfwSetWindowPos(_window, x > 0 ? x : 0, y > 0 ? y : 0);
    glfwShowWindow(_window);
  }

  glfwMakeContextCurrent(_window);
  if (_swapInterval >= 0) glfwSwapInterval(_swapInterval);
  SetWindowIcon();

  glfwSetKeyCallback(_window, OnKey);
  glfwSetCharCallback(_window, OnChar);
  glfwSetMouseButtonCallback(_window, OnMouseButton);
  glfwSetCursorPosCallback(_window, OnCursorPos);
  glfwSetWindowCloseCallback(_window, OnWindowClose);
  glfwSetWindowSizeCallback(_window, OnWindowSize);
  glfwSetFramebufferSizeCallback(_window, OnFramebufferSize);
}

void ZuGlfwGame::SetWindowIcon() {
  std::vector<std::vector<unsigned char>> pixels;
  std::vector<GLFWimage> images;
  for (const String& path : windowIconPaths) {
    int w = 0, h = 0, depth = 0;
    unsigned char* data = LoadImageData(path, &w, &h, &depth);
    if (!data) continue;
    // The window system takes 8-bit RGBA; grey and RGB pictures are widened.
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
      const unsigned char* p = data + i * depth;
      const bool colour = depth >= 3;
      rgba[i * 4 + 0] = p[0];
      rgba[i * 4 + 1] = colour ? p[1] : p[0];
      rgba[i * 4 + 2] = colour ? p[2] : p[0];
      rgba[i * 4 + 3] = depth == 4 ? p[3] : depth == 2 ? p[1] : 255;
    }
    std::free(data);
    pixels.push_back(std::move(rgba));
    images.push_back({w, h, nullptr});
  }
  for (size_t i = 0; i < images.size(); ++i) images[i].pixels = pixels[i].data();
  if (!images.empty()) glfwSetWindowIcon(_window, static_cast<int>(images.size()), images.data());
}

int FullscreenMonitorIndex(int monitorCount, int flags) {
  if (monitorCount <= 0) return -1;
  const int wanted = (flags & kWindowSecondMonitor) ? 1 : 0;
  return wanted < monitorCount ? wanted : monitorCount - 1;
}

std::vector<ZuDisplayMode> ZuGlfwGame::GetDisplayModes() {
  std::vector<ZuDisplayMode> modes;
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  if (!monitor) return modes;
  int count = 0;
  const GLFWvidmode* list = glfwGetVideoModes(monitor, &count);
  for (int i = 0; list && i < count; ++i) {
    if (list[i].refreshRate != 0 && list[i].refreshRate != 60) continue;
    ZuDisplayMode mode;
    mode.width = list[i].width;
    mode.height = list[i].height;
    modes.push_back(mode);
  }
  return modes;
}

std::shared_ptr<ZuDisplayMode> ZuGlfwGame::GetDesktopMode() {
  auto mode = std::make_shared<ZuDisplayMode>();
  mode->width = _desktopMode.width;
  mode->height = _desktopMode.height;
  return mode;
}

void ZuGlfwGame::SetMouseVisible(bool visible) {
  if (_window) {
    glfwSetInputMode(_window, GLFW_CURSOR, visible ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
  }
}

void ZuGlfwGame::SetSwapInterval(int interval) {
  _swapInterval = interval;
  if (interval >= 0 && _window) glfwSwapInterval(interval);
}

// A replay draws the recorded device's picture, whatever the window is at the moment; the
// renderer scales it to the window (GetDrawableSize) until the window has followed.
int ZuGlfwGame::GetDeviceWidth() {
  int w = 0, h = 0;
  return journal::ReplayedDeviceSize(&w, &h) && w > 0 && h > 0 ? w : _width;
}
int ZuGlfwGame::GetDeviceHeight() {
  int w = 0, h = 0;
  return journal::ReplayedDeviceSize(&w, &h) && w > 0 && h > 0 ? h : _height;
}
void ZuGlfwGame::GetDrawableSize(int* width, int* height) {
  *width = _width;
  *height = _height;
}

// --- Files ---

String ZuGlfwGame::PathToFilePath(const String& path) {
  if (_appDir.empty()) _appDir = ExecutableDirectory();
  if (path.starts_with(u"kestle://internal/")) {
    if (_internalDir.empty()) _internalDir = _appDir + S("/internal");
    return _internalDir + S("/") + path.substr(18);
  }
  return MapResourcePath(path, _appDir);
}

void ZuGlfwGame::OpenUrl(const String& url) { LaunchUrl(url); }

// --- Callbacks ---

void ZuGlfwGame::ToDevicePixels(double& x, double& y) const {
  if (_windowWidth > 0) x = x * _width / _windowWidth;
  if (_windowHeight > 0) y = y * _height / _windowHeight;
}

// The input callbacks queue their events: the loop hands them to the game's updates in order.
void ZuGlfwGame::OnKey(GLFWwindow*, int key, int, int action, int) {
  ZuGlfwGame* host = _glfwGame;
  const int code = TransKey(key);
  if (!host || code == 0) return;
  if (action == GLFW_RELEASE) {
    host->PostKeyEvent(ZuGameEvent::KeyUp, code);
  } else if (action == GLFW_PRESS || action == GLFW_REPEAT) {
    host->PostKeyEvent(ZuGameEvent::KeyDown, code);
    if (const int chr = KeyToChar(code)) host->PostKeyEvent(ZuGameEvent::KeyChar, chr);
  }
}

void ZuGlfwGame::OnChar(GLFWwindow*, unsigned int codepoint) {
  if (_glfwGame) _glfwGame->PostKeyEvent(ZuGameEvent::KeyChar, static_cast<int>(codepoint));
}

void ZuGlfwGame::OnMouseButton(GLFWwindow* window, int button, int action, int) {
  ZuGlfwGame* host = _glfwGame;
  if (!host || button < 0 || button > 2) return;
  double x = 0, y = 0;
  glfwGetCursorPos(window, &x, &y);
  host->ToDevicePixels(x, y);
  if (action == GLFW_PRESS) {
    host->PostMouseEvent(ZuGameEvent::MouseDown, button, static_cast<float>(x), static_cast<float>(y));
  } else if (action == GLFW_RELEASE) {
    host->PostMouseEvent(ZuGameEvent::MouseUp, button, static_cast<float>(x), static_cast<float>(y));
  }
}

void ZuGlfwGame::OnCursorPos(GLFWwindow*, double x, double y) {
  ZuGlfwGame* host = _glfwGame;
  if (!host) return;
  host->ToDevicePixels(x, y);
  host->PostMouseEvent(ZuGameEvent::MouseMove, -1, static_cast<float>(x), static_cast<float>(y));
}

void ZuGlfwGame::OnWindowSize(GLFWwindow*, int width, int height) {
  if (!_glfwGame) return;
  _glfwGame->_windowWidth = width;
  _glfwGame->_windowHeight = height;
}

void ZuGlfwGame::OnFramebufferSize(GLFWwindow*, int width, int height) {
  if (!_glfwGame) return;
  _glfwGame->_width = width;
  _glfwGame->_height = height;
}

void ZuGlfwGame::OnWindowClose(GLFWwindow*) {
  ZuGlfwGame* host = _glfwGame;
  if (!host) return;
  // A replay's window just closes: the replay stops there (GLFW has set the close flag).
  if (journal::Replaying()) return;
  // The request is turned into the close key; the game decides (and normally ends the
  // process while handling the key-down).
  glfwSetWindowShouldClose(host->_window, GLFW_FALSE);
  host->KeyEvent(ZuGameEvent::KeyDown, KEY_CLOSE);
  host->KeyEvent(ZuGameEvent::KeyUp, KEY_CLOSE);
}

// --- Joysticks ---

void ZuGlfwGame::ScanJoysticks() {
  joysticksScanned = true;
  joystickCount = 0;
  for (int id = GLFW_JOYSTICK_1; id <= GLFW_JOYSTICK_LAST && joystickCount < 4; ++id) {
    if (glfwJoystickPresent(id)) joysticks[joystickCount++] = id;
  }
}

int ZuGlfwGame::CountJoysticks(bool update) {
  if (update || !joysticksScanned) ScanJoysticks();
  return joystickCount;
}

void ZuGlfwGame::OnJoystick(int, int) {
  if (_glfwGame) _glfwGame->joysticksScanned = false;
}

void ZuGlfwGame::LoadGamepadMappings() {
  // A mapping database is a few hundred kilobytes; anything far larger is not one.
  constexpr long kMaxMappingBytes = 8 << 20;
  if (FILE* f = std::fopen("gamecontrollerdb.txt", "rb")) {
    std::string text;
    char block[4096];
    size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0 && text.size() < kMaxMappingBytes) {
      text.append(block, n);
    }
    std::fclose(f);
    if (text.size() < kMaxMappingBytes) glfwUpdateGamepadMappings(text.c_str());
  }
  if (const char* env = std::getenv("SDL_GAMECONTROLLERCONFIG")) glfwUpdateGamepadMappings(env);
}

bool ZuGlfwGame::PollJoystick(int port, float* joyx, float* joyy, float* joyz, bool* buttons) {
  if (!joysticksScanned) ScanJoysticks();
  if (port < 0 || port >= joystickCount) return false;
  if (glfwJoystickIsGamepad(joysticks[port])) {
    GLFWgamepadstate state;
    if (!glfwGetGamepadState(joysticks[port], &state)) return false;
    MapGamepad(state.axes, state.buttons, joyx, joyy, joyz, buttons);
    return true;
  }
  int axisCount = 0, buttonCount = 0;
  const float* axes = glfwGetJoystickAxes(joysticks[port], &axisCount);
  if (!axes) return false;
  const unsigned char* states = glfwGetJoystickButtons(joysticks[port], &buttonCount);
  if (!states) return false;
  MapJoystick(axes, axisCount, states, buttonCount, joyx, joyy, joyz, buttons);
  return true;
}

// --- Process entry ---

namespace {
int g_argc = 0;
const char** g_argv = nullptr;

void OnGlfwError(int code, const char* message) {
  std::printf("GLFW Error: err=%i, msg=%s\n", code, message ? message : "");
  std::fflush(stdout);
}
}  // namespace

int ZuKestleGame::Main(int argc, const char** argv, void (*createApp)()) {
  glfwSetErrorCallback(OnGlfwError);
  if (!glfwInit()) {
    std::fputs("glfwInit failed\n", stdout);
    zuExit(-1);
  }
  // The one host lives until the process ends (EndApp leaves without unwinding).
  static ZuKestleGame* host = new ZuKestleGame();
  LoadGamepadMappings();
  glfwSetJoystickCallback(OnJoystick);
  try {
    g_argc = argc;
    g_argv = argv;
    InstallCrashHandlers();
    if (!std::setlocale(LC_CTYPE, "en_US.UTF-8")) std::setlocale(LC_CTYPE, "");
    if (createApp) createApp();
  } catch (ThrowableObject* exception) {
    glfwTerminate();
    host->Die(exception);
  }
  if (host->Delegate()) {
    if (journal::Replaying()) {
      host->RunReplay();
    } else {
      host->Run();
    }
  }
  glfwTerminate();
  return 0;
}
