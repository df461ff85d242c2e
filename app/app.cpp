// app.cpp: SKELETON - replaced by the host implementation.
#include "app/app.h"

#include "audio/audio.h"
#include "host/input_device.h"
#include "host/runtime.h"
#include "render/graphics.h"

void App::New() {
  if (app::_app) zuError(S("App has already been created"));
  app::_app = shared_from_this();
  if (!app::_game) app::_game = ZuGame::_game;
  app::_delegate = std::make_shared<GameDelegate>();
  if (app::_game) app::_game->SetDelegate(app::_delegate.get());
}
int App::OnClose() { app::EndApp(); }
int App::OnBack() { app::EndApp(); }

void GameDelegate::StartGame() {
  _graphics = app::MakeGraphicsDevice ? app::MakeGraphicsDevice() : std::make_shared<gxtkGraphics>();
  graphics::SetGraphicsDevice(_graphics);
  _audio = std::make_shared<gxtkAudio>();
  audio::SetAudioDevice(_audio);
  _input = std::make_shared<InputDevice>();
  input::SetInputDevice(_input);
  app::ValidateDeviceWindow(false);
  app::_app->OnCreate();
}
void GameDelegate::SuspendGame() {}
void GameDelegate::ResumeGame() {}
void GameDelegate::UpdateGame() {
  app::ValidateDeviceWindow(true);
  _input->BeginUpdate();
  app::_app->OnUpdate();
  _input->EndUpdate();
}
void GameDelegate::RenderGame() {
  app::ValidateDeviceWindow(true);
  _graphics->BeginRender();
  graphics::BeginRender();
  app::_app->OnRender();
  graphics::EndRender();
  _graphics->EndRender();
}
void GameDelegate::KeyEvent(int e, int d) { _input->KeyEvent(e, d); }
void GameDelegate::MouseEvent(int e, int d, float x, float y) { _input->MouseEvent(e, d, x, y); }
void GameDelegate::TouchEvent(int e, int d, float x, float y) { _input->TouchEvent(e, d, x, y); }
void GameDelegate::MotionEvent(int e, int d, float x, float y, float z) { _input->MotionEvent(e, d, x, y, z); }
void GameDelegate::DiscardGraphics() {}

namespace app {
void SetUpdateRate(int r) { _updateRate = r; if (_game) _game->SetUpdateRate(r); }
int UpdateRate() { return _updateRate; }
int Millisecs() { return _game ? _game->Millisecs() : 0; }
int DeviceWidth() { return _devWidth; }
int DeviceHeight() { return _devHeight; }
void EndApp() { zuError(String()); }
void ValidateDeviceWindow(bool) {
  if (!_game) return;
  int w = _game->GetDeviceWidth(), h = _game->GetDeviceHeight();
  if (w != _devWidth || h != _devHeight) { _devWidth = w; _devHeight = h; }
}
String LoadState() { return _game->LoadState(); }
void SaveState(const String& s) { _game->SaveState(s); }
void GetDate(std::vector<int>& d) { _game->GetDate(d); }
std::vector<int> GetDate() { std::vector<int> d(7); GetDate(d); return d; }
void SetDeviceWindow(int w, int h, int f) { _game->SetDeviceWindow(w, h, f); ValidateDeviceWindow(false); }
std::shared_ptr<DisplayMode> DesktopMode() { return _desktopMode; }
std::vector<std::shared_ptr<DisplayMode>> DisplayModes() { return _displayModes; }
void EnumDisplayModes() {}
void SetMouseVisible(bool v) { _game->SetMouseVisible(v); }
void SetSwapInterval(int i) { _game->SetSwapInterval(i); }
}  // namespace app
