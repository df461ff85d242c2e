// zu_game.cpp: SKELETON - replaced by the host implementation.
#include "host/zu_game.h"

#include <cstdlib>

#include "host/media_data.h"
#include "host/runtime.h"

ZuGame* ZuGame::_game = nullptr;
ZuGame::ZuGame() { _game = this; }
ZuGame::~ZuGame() { if (_game == this) _game = nullptr; }
void ZuGame::SetDelegate(ZuGameDelegate* d) { _delegate = d; }
ZuGameDelegate* ZuGame::Delegate() { return _delegate; }
void ZuGame::SetKeyboardEnabled(bool e) { _keyboardEnabled = e; }
bool ZuGame::KeyboardEnabled() { return _keyboardEnabled; }
void ZuGame::SetUpdateRate(int r) { _updateRate = r; }
int ZuGame::UpdateRate() { return _updateRate; }
bool ZuGame::Started() { return _started; }
bool ZuGame::Suspended() { return _suspended; }
int ZuGame::Millisecs() { return 0; }
void ZuGame::GetDate(std::vector<int>&) {}
int ZuGame::SaveState(const String&) { return -1; }
String ZuGame::LoadState() { return {}; }
String ZuGame::LoadString(const String&) { return {}; }
int ZuGame::CountJoysticks(bool) { return 0; }
bool ZuGame::PollJoystick(int, float*, float*, float*, bool*) { return false; }
void ZuGame::OpenUrl(const String&) {}
void ZuGame::SetMouseVisible(bool) {}
int ZuGame::GetDeviceWidth() { return 0; }
int ZuGame::GetDeviceHeight() { return 0; }
void ZuGame::SetDeviceWindow(int, int, int) {}
std::vector<ZuDisplayMode> ZuGame::GetDisplayModes() { return {}; }
std::shared_ptr<ZuDisplayMode> ZuGame::GetDesktopMode() { return nullptr; }
void ZuGame::SetSwapInterval(int) {}
String ZuGame::PathToFilePath(const String& p) { return p; }
FILE* ZuGame::OpenFile(const String& path, const String& mode) {
  const String mapped = PathToFilePath(path);
  if (mapped.empty()) return nullptr;
  return std::fopen(ToUtf8(mapped).c_str(), Narrow(mode).c_str());
}
std::unique_ptr<unsigned char[]> ZuGame::LoadData(const String&, int*) { return nullptr; }
unsigned char* ZuGame::LoadImageData(const String& path, int* w, int* h, int* d) {
  FILE* f = OpenFile(path, S("rb"));
  if (!f) return nullptr;
  unsigned char* pixels = DecodeImageFile(f, w, h, d);
  std::fclose(f);
  return pixels;
}
unsigned char* ZuGame::LoadAudioData(const String& path, int* length, int* channels, int* format, int* hertz) {
  FILE* f = OpenFile(path, S("rb"));
  if (!f) return nullptr;
  unsigned char* samples = DecodeAudioFile(f, path, length, channels, format, hertz);
  std::fclose(f);
  return samples;
}
void ZuGame::Die(ThrowableObject*) { std::_Exit(-1); }
void ZuGame::StartGame() { if (!_started) { _started = true; if (_delegate) _delegate->StartGame(); } }
void ZuGame::SuspendGame() {}
void ZuGame::ResumeGame() {}
void ZuGame::UpdateGame() { if (_started && !_suspended && _delegate) _delegate->UpdateGame(); }
void ZuGame::RenderGame() { if (_started && _delegate) _delegate->RenderGame(); }
void ZuGame::KeyEvent(int e, int d) { if (_started && _delegate) _delegate->KeyEvent(e, d); }
void ZuGame::MouseEvent(int e, int d, float x, float y) { if (_started && _delegate) _delegate->MouseEvent(e, d, x, y); }
void ZuGame::TouchEvent(int e, int d, float x, float y) { if (_started && _delegate) _delegate->TouchEvent(e, d, x, y); }
void ZuGame::MotionEvent(int e, int d, float x, float y, float z) { if (_started && _delegate) _delegate->MotionEvent(e, d, x, y, z); }
void ZuGame::DiscardGraphics() {}
