// app.cpp: the application object, the framework's delegate and the app:: module functions.
#include "app/app.h"

#include <map>

#include "audio/audio.h"
#include "audio/audio_device.h"
#include "host/input_device.h"
#include "host/journal.h"
#include "host/runtime.h"
#include "render/graphics.h"
#include "render/graphics_device.h"

namespace app {
namespace {
// The host: always the current ZuGame::_game, so that a host created after this module's
// globals, or replaced as in tests and tools, is the one used and a destroyed one never is.
ZuGame* Host() { return _game = ZuGame::_game; }
}  // namespace
}  // namespace app

// --- App ---

void App::New() {
  if (app::_app) zuError(S("App has already been created"));
  app::_app = shared_from_this();
  app::_delegate = std::make_shared<GameDelegate>();
  if (ZuGame* host = app::Host()) host->SetDelegate(app::_delegate.get());
}

int App::OnClose() { app::EndApp(); }
int App::OnBack() { app::EndApp(); }

// --- GameDelegate ---

void GameDelegate::StartGame() {
  _graphics = app::MakeGraphicsDevice ? app::MakeGraphicsDevice() : std::make_shared<gxtkGraphics>();
  graphics::SetGraphicsDevice(_graphics);
  graphics::SetFont(nullptr, 32);
  _audio = std::make_shared<gxtkAudio>();
  audio::SetAudioDevice(_audio);
  _input = std::make_shared<InputDevice>();
  input::SetInputDevice(_input);
  app::ValidateDeviceWindow(false);
  app::EnumDisplayModes();
  if (app::_app) app::_app->OnCreate();
}

void GameDelegate::SuspendGame() {
  if (_audio) _audio->Suspend();
}

void GameDelegate::ResumeGame() {
  if (_audio) _audio->Resume();
  if (app::_app) app::_app->OnResume();
}

void GameDelegate::UpdateGame() {
  app::ValidateDeviceWindow(true);
  _input->BeginUpdate();
  if (app::_app) app::_app->OnUpdate();
  _input->EndUpdate();
}

void GameDelegate::RenderGame() {
  app::ValidateDeviceWindow(true);
  _graphics->BeginRender();
  graphics::BeginRender();
  if (app::_app) app::_app->OnRender();
  graphics::renderDevice = nullptr;
  _graphics->EndRender();
}

void GameDelegate::KeyEvent(int event, int data) {
  _input->KeyEvent(event, data);
  // The window's close button and the back key end the program once recorded.
  if (event == ZuGameEvent::KeyDown && (data == KEY_CLOSE || data == KEY_BACK)) app::EndApp();
}

void GameDelegate::MouseEvent(int event, int data, float x, float y) {
  _input->MouseEvent(event, data, x, y);
}

void GameDelegate::TouchEvent(int event, int data, float x, float y) {
  _input->TouchEvent(event, data, x, y);
}

void GameDelegate::MotionEvent(int event, int data, float x, float y, float z) {
  _input->MotionEvent(event, data, x, y, z);
}

void GameDelegate::DiscardGraphics() {
  if (_graphics) _graphics->DiscardGraphics();
}

// --- app:: functions ---

namespace app {

void SetUpdateRate(int updatesPerSecond) {
  _updateRate = updatesPerSecond;
  if (ZuGame* host = Host()) host->SetUpdateRate(updatesPerSecond);
}

int UpdateRate() { return _updateRate; }

int Millisecs() {
  if (GameClock) return journal::Clock(GameClock());
  ZuGame* host = Host();
  return journal::Clock(host ? host->Millisecs() : 0);
}

int DeviceWidth() { return _devWidth; }
int DeviceHeight() { return _devHeight; }

void EndApp() {
  static bool ending = false;
  if (!ending && _app) {
    ending = true;
    _app->OnEnd();
  }
  zuError(String());
}

void ValidateDeviceWindow(bool) {
  ZuGame* host = Host();
  if (!host) return;
  int width = host->GetDeviceWidth();
  int height = host->GetDeviceHeight();
  journal::DeviceSize(width, height);  // a replay sees the recorded size instead
  if (width != _devWidth || height != _devHeight) {
    _devWidth = width;
    _devHeight = height;
  }
}

String LoadState() {
  ZuGame* host = Host();
  // A replay starts from the profile the recording started from, not from the file here.
  if (journal::Replaying()) return journal::StateLoaded(String());
  return journal::StateLoaded(host ? host->LoadState() : String());
}

std::string SaveState(const String& state) {
  ZuGame* host = Host();
  if (!host) return std::string();  // no host (a tool or a test of the kit alone): nowhere to save
  return host->SaveState(state) == 0 ? std::string() : host->SaveStateError();
}

void GetDate(std::vector<int>& date) {
  if (ZuGame* host = Host()) host->GetDate(date);
  journal::Date(date);
}

std::vector<int> GetDate() {
  std::vector<int> date(7);
  GetDate(date);
  return date;
}

void SetDeviceWindow(int width, int height, int flags) {
  if (ZuGame* host = Host()) host->SetDeviceWindow(width, height, flags);
  journal::WindowChanged();  // a replay passes on the keys the old window released here
  ValidateDeviceWindow(false);
}

std::shared_ptr<DisplayMode> DesktopMode() { return _desktopMode; }
std::vector<std::shared_ptr<DisplayMode>> DisplayModes() { return _displayModes; }

void EnumDisplayModes() {
  ZuGame* host = Host();
  if (!host) return;
  // Only the first mode of each size is kept, in the order the sizes first appear.
  std::map<int, std::shared_ptr<DisplayMode>> seen;
  std::vector<std::shared_ptr<DisplayMode>> modes;
  for (const ZuDisplayMode& mode : host->GetDisplayModes()) {
    const int key = (mode.width << 16) | mode.height;
    if (seen.count(key)) continue;
    auto entry = std::make_shared<DisplayMode>(mode.width, mode.height);
    seen.emplace(key, entry);
    modes.push_back(entry);
  }
  _displayModes = std::move(modes);
  if (auto desktop = host->GetDesktopMode()) {
    _desktopMode = std::make_shared<DisplayMode>(desktop->width, desktop->height);
  } else {
    _desktopMode = std::make_shared<DisplayMode>(_devWidth, _devHeight);
  }
}

void SetMouseVisible(bool visible) {
  if (ZuGame* host = Host()) host->SetMouseVisible(visible);
}

void SetSwapInterval(int interval) {
  if (ZuGame* host = Host()) host->SetSwapInterval(interval);
}

}  // namespace app
