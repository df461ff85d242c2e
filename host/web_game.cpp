// web_game.cpp: the browser host: the canvas and its WebGL context, the page's input in the
// framework's terms, focus and visibility, fullscreen, the profile in IndexedDB, gamepads, and
// the frame step the browser's animation frames run.
#include "host/web_game.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <string_view>

#include "host/dom_keys.h"
#include "host/files.h"
#include "host/glfw_game.h"  // the SetDeviceWindow flag bits and glfwGraphicsSeq
#include "host/input_device.h"
#include "host/journal.h"
#include "host/joystick.h"
#include "host/runtime.h"

// Counts WebGL contexts made; a surface whose texture was made under another context makes it
// again. The page makes one, at Start.
int glfwGraphicsSeq = 0;

extern "C" {
// web/library_gorbulin.js
int gorbulin_web_start();
[[noreturn]] void gorbulin_web_quit();
double gorbulin_web_now();
void gorbulin_web_message(int kind, const char* text);
void gorbulin_web_fullscreen(int on);
void gorbulin_web_screen_size(int* width, int* height);
void gorbulin_web_cursor(int visible);
void gorbulin_web_open_url(const char* url);
unsigned char* gorbulin_web_profile_load(int* length);
int gorbulin_web_profile_save(const unsigned char* data, int length);
int gorbulin_web_storage_refused();
}

ZuWebGame* ZuWebGame::_webGame = nullptr;

namespace {

// What a quit does on a page: the game cannot end the process, and a tab cannot close itself.
// The page shows its start screen instead; status 0 is a quit, anything else a fatal error,
// after which the page says so and draws no more.
[[noreturn]] void ExitOnPage(int status) {
  ZuWebGame* host = ZuWebGame::_webGame;
  if (status == 0 && host && host->Started()) {
    host->SuspendGame();  // no sound behind the start screen
    gorbulin_web_quit();  // unwinds to the page's frame loop
  }
  if (status != 0) gorbulin_web_message(2, "The game stopped after an error; reload the page to play again.");
  emscripten_force_exit(status);
  std::abort();  // not reached: the runtime is gone
}

}  // namespace

ZuWebGame::ZuWebGame() {
  _webGame = this;
  _hadFocus = false;  // a page that never had focus does not suspend the game
  zuExitHook = ExitOnPage;
}

ZuWebGame::~ZuWebGame() {
  if (_webGame == this) _webGame = nullptr;
  if (zuExitHook == ExitOnPage) zuExitHook = nullptr;
}

bool ZuWebGame::Start() {
  if (!gorbulin_web_start()) return false;
  glfwGraphicsSeq += 1;
  StartGame();
  return true;
}

// --- The frame step ---

// The browser's frame: the loop pass every host runs. The page's handlers have handed this
// frame's input over already; Sleep and SwapBuffers do nothing, since the browser shows the
// frame when the step returns and calls it again at the display's next frame.
void ZuWebGame::Frame() { LoopPass(); }

void ZuWebGame::ResumeAfterQuit() {
  // The quit left its update half-way: what was queued since counts no more, keys held then are
  // let go, and what was pressed before it is forgotten, so the key or tap that closes the
  // start screen starts nothing.
  journal::StepEnd();
  _events.Drain([](const ZuInputEvent&) {});
  if (input::device) {
    for (int key = 1; key < 512; ++key) {
      if (input::device->keyDown[key]) ReleaseKeyOfOldWindow(key);
    }
    input::device->EndUpdate();
  }
  ResumeGame();
  _nextUpdate = 0;
}

void ZuWebGame::UpdateEvents() { FocusChanged(_focused, _hidden); }

double ZuWebGame::GetTime() { return gorbulin_web_now() / 1000.0; }

int ZuWebGame::Millisecs() { return static_cast<int>(gorbulin_web_now()); }

// --- Page input ---

// The page's input goes into the loop's event queue, in the order it came, as the window host's
// callbacks put the window system's: each update takes its share of it.
bool ZuWebGame::PageKey(int kind, const char* code, const char* key, int mods) {
  const int k = DomKeyCode(code ? std::string_view(code) : std::string_view());
  if (k == 0) return false;
  if (kind == 2) {
    PostKeyEvent(ZuGameEvent::KeyUp, k);
    return true;
  }
  PostKeyEvent(ZuGameEvent::KeyDown, k);
  if (const int chr = KeyToChar(k)) {
    PostKeyEvent(ZuGameEvent::KeyChar, chr);
  } else if (const int typed = DomKeyChar(key ? std::string_view(key) : std::string_view(), (mods & 1) != 0,
                                          (mods & 2) != 0, (mods & 4) != 0)) {
    PostKeyEvent(ZuGameEvent::KeyChar, typed);
  }
  return true;
}

void ZuWebGame::PageMouse(int event, int button, float x, float y) { PostMouseEvent(event, button, x, y); }

void ZuWebGame::PageTouch(int event, int slot, float x, float y) { PostTouchEvent(event, slot, x, y); }

void ZuWebGame::PageFocus(bool focused, bool hidden) {
  _focused = focused;
  _hidden = hidden;
  // At once, not at the next frame: a hidden page gets no animation frames, and its sound would
  // play on until it is shown again.
  FocusChanged(_focused, _hidden);
}

void ZuWebGame::PageResize(int width, int height) {
  _width = width;
  _height = height;
}

// --- Window, display and files ---

void ZuWebGame::SetDeviceWindow(int, int, int flags) { gorbulin_web_fullscreen((flags & kWindowFullscreen) ? 1 : 0); }

std::vector<ZuDisplayMode> ZuWebGame::GetDisplayModes() {
  std::vector<ZuDisplayMode> modes(1);
  gorbulin_web_screen_size(&modes[0].width, &modes[0].height);
  return modes;
}

std::shared_ptr<ZuDisplayMode> ZuWebGame::GetDesktopMode() {
  auto mode = std::make_shared<ZuDisplayMode>();
  gorbulin_web_screen_size(&mode->width, &mode->height);
  return mode;
}

void ZuWebGame::SetMouseVisible(bool visible) { gorbulin_web_cursor(visible ? 1 : 0); }

void ZuWebGame::OpenUrl(const String& url) { gorbulin_web_open_url(ToUtf8(url).c_str()); }

String ZuWebGame::PathToFilePath(const String& path) { return MapResourcePath(path, String()); }

int ZuWebGame::SaveState(const String& state) {
  _saveStateError.clear();
  const std::string bytes = EncodeState(state);
  if (gorbulin_web_profile_save(reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size())) != 0) {
    _saveStateError = "this browser keeps no saved data for the page";
    return -1;
  }
  return 0;
}

String ZuWebGame::LoadState() {
  int length = 0;
  unsigned char* bytes = gorbulin_web_profile_load(&length);
  if (!bytes) return String();
  const String text = DecodeText(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length)));
  std::free(bytes);
  return text;
}

// --- Gamepads (the Gamepad API) ---

int ZuWebGame::CountJoysticks(bool) {
  if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return 0;
  int count = 0;
  const int n = emscripten_get_num_gamepads();
  EmscriptenGamepadEvent state;
  for (int i = 0; i < n && count < 4; ++i) {
    if (emscripten_get_gamepad_status(i, &state) == EMSCRIPTEN_RESULT_SUCCESS && state.connected) ++count;
  }
  return count;
}

bool ZuWebGame::PollJoystick(int port, float* joyx, float* joyy, float* joyz, bool* buttons) {
  if (port < 0 || port > 3) return false;
  // Sampled once per update, at the first unit's poll.
  if (port == 0) _gamepadsOpen = emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS;
  if (!_gamepadsOpen) return false;
  // The port-th connected pad, in the browser's order.
  const int n = emscripten_get_num_gamepads();
  EmscriptenGamepadEvent state;
  int seen = 0;
  for (int i = 0; i < n; ++i) {
    if (emscripten_get_gamepad_status(i, &state) != EMSCRIPTEN_RESULT_SUCCESS || !state.connected) continue;
    if (seen++ != port) continue;
    const int axisCount = state.numAxes < 64 ? state.numAxes : 64;
    const int buttonCount = state.numButtons < 64 ? state.numButtons : 64;
    if (std::string_view(state.mapping) == "standard") {
      bool pressed[64];
      for (int b = 0; b < buttonCount; ++b) pressed[b] = state.digitalButton[b] != 0;
      float padAxes[kPadAxes];
      unsigned char padButtons[kPadButtons];
      StandardGamepadState(state.axis, axisCount, state.analogButton, pressed, buttonCount, padAxes, padButtons);
      MapGamepad(padAxes, padButtons, joyx, joyy, joyz, buttons);
    } else {
      float axes[64];
      unsigned char states[64];
      for (int a = 0; a < axisCount; ++a) axes[a] = static_cast<float>(state.axis[a]);
      for (int b = 0; b < buttonCount; ++b) states[b] = state.digitalButton[b] ? 1 : 0;
      MapJoystick(axes, axisCount, states, buttonCount, joyx, joyy, joyz, buttons);
    }
    return true;
  }
  return false;
}

// --- Entry points for the page's script ---

extern "C" {

EMSCRIPTEN_KEEPALIVE void gorbulin_web_resume() {
  if (ZuWebGame::_webGame) ZuWebGame::_webGame->ResumeAfterQuit();
}

EMSCRIPTEN_KEEPALIVE int gorbulin_web_key(int kind, const char* code, const char* key, int mods) {
  return ZuWebGame::_webGame && ZuWebGame::_webGame->PageKey(kind, code, key, mods) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void gorbulin_web_mouse(int event, int button, float x, float y) {
  if (ZuWebGame::_webGame) ZuWebGame::_webGame->PageMouse(event, button, x, y);
}

EMSCRIPTEN_KEEPALIVE void gorbulin_web_touch(int event, int slot, float x, float y) {
  if (ZuWebGame::_webGame) ZuWebGame::_webGame->PageTouch(event, slot, x, y);
}

EMSCRIPTEN_KEEPALIVE void gorbulin_web_focus(int focused, int hidden) {
  if (ZuWebGame::_webGame) ZuWebGame::_webGame->PageFocus(focused != 0, hidden != 0);
}

EMSCRIPTEN_KEEPALIVE void gorbulin_web_resize(int width, int height) {
  if (ZuWebGame::_webGame) ZuWebGame::_webGame->PageResize(width, height);
}

}  // extern "C"
