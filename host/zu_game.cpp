// zu_game.cpp: the abstract host: run state, guarded dispatch to the delegate, files, the
// state file and the date.
#include "host/zu_game.h"

#include <cstdlib>
#include <ctime>

#include "host/files.h"
#include "host/journal.h"
#include "host/media_data.h"
#include "host/runtime.h"

ZuGame* ZuGame::_game = nullptr;

namespace {
// Hosts alive, oldest first. The program has exactly one; tests and tools may briefly make a
// second one, and when it goes the first becomes the host again instead of none (or a
// dangling one) being left behind.
std::vector<ZuGame*>& LiveHosts() {
  static std::vector<ZuGame*> hosts;
  return hosts;
}
}  // namespace

ZuGame::ZuGame() {
  LiveHosts().push_back(this);
  _game = this;
}

ZuGame::~ZuGame() {
  auto& hosts = LiveHosts();
  std::erase(hosts, this);
  if (_game == this) _game = hosts.empty() ? nullptr : hosts.back();
}

void ZuGame::SetDelegate(ZuGameDelegate* delegate) { _delegate = delegate; }
ZuGameDelegate* ZuGame::Delegate() { return _delegate; }
void ZuGame::SetKeyboardEnabled(bool enabled) { _keyboardEnabled = enabled; }
bool ZuGame::KeyboardEnabled() { return _keyboardEnabled; }
void ZuGame::SetUpdateRate(int updatesPerSecond) { _updateRate = updatesPerSecond; }
int ZuGame::UpdateRate() { return _updateRate; }
bool ZuGame::Started() { return _started; }
bool ZuGame::Suspended() { return _suspended; }
int ZuGame::Millisecs() { return 0; }
int ZuGame::CountJoysticks(bool) { return 0; }
bool ZuGame::PollJoystick(int, float*, float*, float*, bool*) { return false; }
void ZuGame::OpenUrl(const String&) {}
void ZuGame::SetMouseVisible(bool) {}
int ZuGame::GetDeviceWidth() { return 0; }
int ZuGame::GetDeviceHeight() { return 0; }
void ZuGame::GetDrawableSize(int* width, int* height) {
  *width = GetDeviceWidth();
  *height = GetDeviceHeight();
}
void ZuGame::SetDeviceWindow(int, int, int) {}
std::vector<ZuDisplayMode> ZuGame::GetDisplayModes() { return {}; }
std::shared_ptr<ZuDisplayMode> ZuGame::GetDesktopMode() { return nullptr; }
void ZuGame::SetSwapInterval(int) {}
String ZuGame::PathToFilePath(const String& path) { return path; }

// --- Files and the state file ---

namespace {
const char kStatePath[] = "./.kestlestate";
}

void ZuGame::GetDate(std::vector<int>& date) {
  const size_t n = date.size();
  if (n == 0) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const int fields[7] = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                         local.tm_min,         local.tm_sec,     0};
  for (size_t i = 0; i < n && i < 7; ++i) date[i] = fields[i];
}

int ZuGame::SaveState(const String& state) {
  // The state path never goes through the resource scheme, but a platform host may still map
  // plain paths; honour that as OpenFile would.
  _saveStateError.clear();
  const String mapped = PathToFilePath(S(kStatePath));
  if (mapped.empty()) {
    _saveStateError = "the state file has no place on this host";
    return -1;
  }
  return ReplaceFileAtomically(ToPathBytes(mapped), EncodeState(state), &_saveStateError);
}

String ZuGame::LoadState() { return LoadString(S(kStatePath)); }

String ZuGame::LoadString(const String& path) {
  FILE* f = OpenFile(path, S("rb"));
  if (!f) return String();
  const std::string bytes = ReadWholeStream(f);
  std::fclose(f);
  return DecodeText(bytes);
}

FILE* ZuGame::OpenFile(const String& path, const String& mode) {
  const String mapped = PathToFilePath(path);
  if (mapped.empty()) return nullptr;
  return std::fopen(ToPathBytes(mapped).c_str(), Narrow(mode).c_str());
}

std::unique_ptr<unsigned char[]> ZuGame::LoadData(const String& path, int* length) {
  FILE* f = OpenFile(path, S("rb"));
  if (!f) return nullptr;
  const std::string bytes = ReadWholeStream(f);
  std::fclose(f);
  // The byte count is an int; a file beyond 2 GiB is not data this program can hold.
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
  auto buffer = std::make_unique<unsigned char[]>(bytes.size() ? bytes.size() : 1);
  std::copy(bytes.begin(), bytes.end(), buffer.get());
  if (length) *length = static_cast<int>(bytes.size());
  return buffer;
}

unsigned char* ZuGame::LoadImageData(const String& path, int* width, int* height, int* depth) {
  FILE* f = OpenFile(path, S("rb"));
  if (!f) return nullptr;
  unsigned char* pixels = DecodeImageFile(f, width, height, depth);
  std::fclose(f);
  return pixels;
}

unsigned char* ZuGame::LoadAudioData(const String& path, int* length, int* channels, int* format,
                                     int* hertz) {
  FILE* f = OpenFile(path, S("rb"));
  if (!f) return nullptr;
  unsigned char* samples = DecodeAudioFile(f, path, length, channels, format, hertz);
  std::fclose(f);
  return samples;
}

bool ZuGame::ReadJoystick(int port, float* joyx, float* joyy, float* joyz, bool* buttons) {
  if (journal::CurrentMode() == journal::Mode::Off) return PollJoystick(port, joyx, joyy, joyz, buttons);
  return journal::Joystick(port, joyx, joyy, joyz, buttons,
                           [&] { return PollJoystick(port, joyx, joyy, joyz, buttons); });
}

// --- Guarded dispatch ---

void ZuGame::Die(ThrowableObject*) {
  zuPrint(S("Kestle Runtime Error : Uncaught Kestle Exception"));
  zuExit(-1);
}

template <class Call>
void ZuGame::Dispatch(Call&& call) {
  if (_delegate) {
    try {
      call(*_delegate);
    } catch (ThrowableObject* exception) {
      Die(exception);
    }
  }
  gc_collect();
}

void ZuGame::StartGame() {
  if (_started) return;
  _started = true;
  Dispatch([](ZuGameDelegate& d) { d.StartGame(); });
}

void ZuGame::SuspendGame() {
  if (!_started || _suspended || !journal::DeviceEventsAllowed()) return;
  journal::Focus(false);
  _suspended = true;
  Dispatch([](ZuGameDelegate& d) { d.SuspendGame(); });
}

void ZuGame::ResumeGame() {
  if (!_started || !_suspended || !journal::DeviceEventsAllowed()) return;
  journal::Focus(true);
  _suspended = false;
  Dispatch([](ZuGameDelegate& d) { d.ResumeGame(); });
}

void ZuGame::UpdateGame() {
  if (!_started || _suspended) return;
  journal::Update();
  Dispatch([](ZuGameDelegate& d) { d.UpdateGame(); });
  journal::StepEnd();
}

void ZuGame::RenderGame() {
  if (!_started) return;
  journal::Render();
  Dispatch([](ZuGameDelegate& d) { d.RenderGame(); });
  journal::StepEnd();
}

void ZuGame::KeyEvent(int event, int data) {
  if (!_started || !journal::DeviceEventsAllowed()) return;
  journal::Key(event, data);
  Dispatch([=](ZuGameDelegate& d) { d.KeyEvent(event, data); });
}

void ZuGame::MouseEvent(int event, int data, float x, float y) {
  if (!_started || !journal::DeviceEventsAllowed()) return;
  journal::Mouse(event, data, x, y);
  Dispatch([=](ZuGameDelegate& d) { d.MouseEvent(event, data, x, y); });
}

void ZuGame::TouchEvent(int event, int data, float x, float y) {
  if (!_started || !journal::DeviceEventsAllowed()) return;
  journal::Touch(event, data, x, y);
  Dispatch([=](ZuGameDelegate& d) { d.TouchEvent(event, data, x, y); });
}

void ZuGame::MotionEvent(int event, int data, float x, float y, float z) {
  if (!_started || !journal::DeviceEventsAllowed()) return;
  journal::Motion(event, data, x, y, z);
  Dispatch([=](ZuGameDelegate& d) { d.MotionEvent(event, data, x, y, z); });
}

void ZuGame::DiscardGraphics() {
  if (!_started) return;
  Dispatch([](ZuGameDelegate& d) { d.DiscardGraphics(); });
}

// --- The loop ---

ZuLoopGame::ZuLoopGame() = default;

void ZuLoopGame::SetUpdateRate(int updatesPerSecond) {
  ZuGame::SetUpdateRate(updatesPerSecond);
  if (updatesPerSecond != 0) _updatePeriod = 1.0 / updatesPerSecond;
  _nextUpdate = 0;  // the next pass starts a fresh schedule
}

void ZuLoopGame::LoopPass() {
  // A minimised window shows nothing, so there is nothing to draw; the pass only waits for
  // the window system's next event.
  if (!_iconified) {
    RenderGame();
    SwapBuffers();
  }
  if (_nextUpdate != 0) {
    const double delay = _nextUpdate - GetTime();
    if (delay > 0) Sleep(delay);
  }
  UpdateEvents();
  if (_suspended) return;
  if (_updateRate == 0) {
    HandOverEvents();
    UpdateGame();
    return;
  }
  if (_nextUpdate == 0) _nextUpdate = GetTime();
  // A pass that came before its update is due (a host that cannot wait) only renders.
  if (GetTime() + kUpdateSlack < _nextUpdate) return;
  for (int round = 0; round < kMaxCatchUp; ++round) {
    HandOverEvents();
    UpdateGame();
    if (_nextUpdate == 0) return;  // the game changed the rate: a new schedule starts
    _nextUpdate += _updatePeriod;
    if (GetTime() < _nextUpdate) return;
  }
  // Still behind after the last catch-up round: drop the missed updates and restart the
  // schedule from the time of the next pass.
  _nextUpdate = 0;
}

void ZuLoopGame::FocusChanged(bool focused, bool iconified) {
  _iconified = iconified;
  if (focused) _hadFocus = true;
  const bool away = iconified || (!focused && _hadFocus);
  if (away && !_suspended) {
    SuspendGame();
    _nextUpdate = 0;
  } else if (!away && _suspended) {
    ResumeGame();
    _nextUpdate = 0;
  }
}

// --- Input from the window system ---

void ZuLoopGame::Deliver(const ZuInputEvent& e) {
  switch (e.source) {
    case ZuInputEvent::Key: KeyEvent(e.event, e.data); break;
    case ZuInputEvent::Mouse: MouseEvent(e.event, e.data, e.x, e.y); break;
    case ZuInputEvent::Touch: TouchEvent(e.event, e.data, e.x, e.y); break;
    case ZuInputEvent::Motion: MotionEvent(e.event, e.data, e.x, e.y, e.z); break;
  }
}

void ZuLoopGame::Post(const ZuInputEvent& e) {
  if (!_started || !journal::DeviceEventsAllowed()) return;
  if (_events.Push(e)) return;
  // Full: the game takes the backlog now, as it took events before they were queued (presses
  // may then share an update), rather than lose any of them.
  _events.Drain([this](const ZuInputEvent& q) { Deliver(q); });
  _events.Push(e);
}

void ZuLoopGame::PostKeyEvent(int event, int data) {
  Post({ZuInputEvent::Key, event, data, 0, 0, 0});
}
void ZuLoopGame::PostMouseEvent(int event, int data, float x, float y) {
  Post({ZuInputEvent::Mouse, event, data, x, y, 0});
}
void ZuLoopGame::PostTouchEvent(int event, int data, float x, float y) {
  Post({ZuInputEvent::Touch, event, data, x, y, 0});
}
void ZuLoopGame::PostMotionEvent(int event, int data, float x, float y, float z) {
  Post({ZuInputEvent::Motion, event, data, x, y, z});
}

void ZuLoopGame::HandOverEvents() {
  _events.HandOver([this](const ZuInputEvent& e) { Deliver(e); });
}

void ZuLoopGame::ReleaseKeyOfOldWindow(int key) {
  // A press still queued would reach the game after a release sent now and leave the key down
  // for good; queued behind the press, the release follows it.
  if (_events.PressPending(key) && _events.Push({ZuInputEvent::Key, ZuGameEvent::KeyUp, key, 0, 0, 0})) return;
  _events.Released(key);
  KeyEvent(ZuGameEvent::KeyUp, key);
}
