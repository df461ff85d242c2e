// replay.cpp: the run digest, the start and end of recorded and replayed runs, and the whole
// game on the headless host.
#include "game/replay.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/app.h"
#include "game/my_game.h"
#include "game/particles.h"
#include "game/world.h"
#include "host/headless_game.h"
#include "host/input_device.h"
#include "host/runtime.h"
#include "kit/frame.h"
#include "kit/modes.h"
#include "kit/online.h"
#include "kit/profile.h"
#include "kit/random.h"
#include "kit/reset.h"
#include "kit/scores.h"
#include "render/graphics.h"
#include "render/graphics_device.h"

#ifndef GORBULIN_VERSION
#define GORBULIN_VERSION "0"
#endif

namespace game {

namespace {

// --- Digest ---

struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 1099511628211ull;
    }
  }
  void Int(int64_t v) { Bytes(&v, sizeof v); }
  // Floats by their bits, so that -0 and +0 or two NaNs that differ count as different.
  void Float(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    Int(bits);
  }
  void Text(const String& s) {
    Int(static_cast<int64_t>(s.size()));
    for (char16_t c : s) Int(c);
  }
};

void AddPlayer(Fnv& d, const Player& p) {
  for (float f : {p.PlrX, p.PlrY, p.PlrOffX, p.PlrOffY, p.PlrStartDir, p.PlrStartTurn, p.PlrScreenX,
                  p.PlrScreenY, p.PlrMove, p.PlrScore, p.PlrLives, p.PlrWinTicks, p.PlrScoreShown,
                  p.PlrWinTimer, p.PlrDeathTimer, p.PlrTime, p.GridW, p.GridH, p.CellSize, p.KeyX,
                  p.KeyY, p.KeyState, p.PlrLevel, p.PlrStarted, p.LevelSeed, p.TileTheme}) {
    d.Float(f);
  }
  for (const Enemy& e : p.enemies) {
    for (float f : {e.EnemyActive, e.EnemyX, e.EnemyY, e.EnemyRadius, e.EnemyAngle, e.EnemySpin}) d.Float(f);
  }
}

ZuHeadlessGame* g_headlessHost = nullptr;
std::string g_dataDirectory;
std::shared_ptr<MyGame> g_headlessGame;

void PrintDigest() { zuPrint(S("digest ") + FromBytes(RunDigest())); }

}  // namespace

std::string RunDigest() {
  using namespace zolt;
  Fnv d;
  for (const auto& row : world.grid) {
    for (const Cell& c : row) {
      d.Int(c.CellType);
      d.Int(c.CellDir);
      d.Int(c.CellStep);
      d.Int(c.CellTurn);
    }
  }
  AddPlayer(d, world.plr);
  d.Int(world.generation.seed);
  d.Int(world.generation.attempts);
  for (const Particle& p : part) {
    d.Int(p.PartType);
    for (float f : {p.PartX, p.PartY, p.PartVX, p.PartVY, p.PartAngle, p.PartSpin, p.PartLife}) d.Float(f);
    d.Int(p.PartValue);
    d.Int(p.PartColour);
  }
  for (const Star& s : astar) {
    d.Int(s.StarFrame);
    for (float f : {s.StarX, s.StarY, s.StarDepth, s.StarAngle, s.StarSpin}) d.Float(f);
  }
  d.Int(Seed);
  for (int v : {ZOLT_GameMode, ZOLT_OptCred, ZOLT_Loader, ZOLT_GameType, ZOLT_EndofGame, ZOLT_EndReason,
                ZOLT_Paused, jscrw, jscrh, ZOLT_CanSend, ZOLT_OnlineBoard}) {
    d.Int(v);
  }
  for (int v : ZOLT_MenuPos) d.Int(v);
  for (int v : ZOLT_OnScore) d.Int(v);
  for (const String& s : ZOLT_OnName) d.Text(s);
  d.Text(ProfileText());
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(d.h));
  return hex;
}

// --- Recorded and replayed runs ---

journal::Header HeaderFor(const zolt::LaunchOptions& options) {
  journal::Header h;
  h.gameVersion = GORBULIN_VERSION;
  h.fullscreen = options.fullscreen;
  h.seedGiven = options.seedGiven;
  h.seed = options.seed;
  h.scoreUrl = ToUtf8(zolt::ResolveScoreURL(options.scoreUrl));
  return h;
}

zolt::LaunchOptions OptionsFrom(const journal::Header& header) {
  zolt::LaunchOptions o;
  o.fullscreen = header.fullscreen;
  o.seedGiven = header.seedGiven;
  o.seed = header.seed;
  o.scoreUrl = header.scoreUrl;  // already resolved; an empty one keeps sending off
  return o;
}

void InstallDigestAtQuit() {
  zuQuitHook = [] {
    journal::End();
    PrintDigest();
  };
}

int FinishReplay(journal::PlayResult result) {
  const int update = journal::UpdateNumber();
  if (result == journal::PlayResult::Stopped) {
    std::fprintf(stderr, "gorbulin: the replay was stopped at update %d (its window was closed)\n", update);
  } else {
    std::fprintf(stderr,
                 "gorbulin: the journal ends at update %d without the end of its run (the recording "
                 "was cut short); the digest is of that point\n",
                 update);
  }
  std::fflush(stderr);
  PrintDigest();
  return 0;
}

bool StartRecording(const zolt::LaunchOptions& options) {
  std::string error;
  if (!journal::StartRecording(options.recordPath, HeaderFor(options), &error)) {
    std::fprintf(stderr, "gorbulin: %s\n", error.c_str());
    return false;
  }
  InstallDigestAtQuit();
  return true;
}

int Replay(const zolt::LaunchOptions& options, const std::function<int()>& runInWindow) {
  journal::Header header;
  std::string error;
  if (!journal::StartReplay(options.replayPath, &header, &error)) {
    std::fprintf(stderr, "gorbulin: %s\n", error.c_str());
    return 2;
  }
  if (header.gameVersion != GORBULIN_VERSION) {
    std::fprintf(stderr,
                 "gorbulin: the journal %s cannot be replayed: it was recorded by gorbulin %s, this "
                 "is gorbulin %s\n",
                 options.replayPath.c_str(), header.gameVersion.c_str(), GORBULIN_VERSION);
    return 2;
  }
  zolt::ZOLT_Launch = OptionsFrom(header);
  InstallDigestAtQuit();
  if (options.headless) {
    setenv("ALSOFT_DRIVERS", "null", 1);  // no sound: OpenAL Soft's null output
    return RunHeadlessReplay();
  }
  return runInWindow ? runInWindow() : RunHeadlessReplay();
}

int RunHeadlessReplay() {
  int width = 0, height = 0;
  journal::FirstDeviceSize(&width, &height);
  app::MakeGraphicsDevice = [] { return std::make_shared<gxtkNullGraphics>(); };
  auto* host = new ZuHeadlessGame;  // the one host; it lives until the process ends
  host->SetDeviceSize(width, height);
  std::make_shared<MyGame>()->New();
  host->StartGame();
  return FinishReplay(journal::Play(*host, {}));
}

// --- The whole game without a window ---

namespace {
struct QuitThrown {};
}  // namespace

void SetHeadlessDataDirectory(const std::string& directory) { g_dataDirectory = directory; }

namespace {

// Puts the kit's process-wide state, and the little of the framework and the game that lives
// outside their objects, back to start-up values, so that each journal the fuzz front end
// plays starts alike.
void ResetProcessState() {
  zolt::ResetKit();
  app::_devWidth = app::_devHeight = 0;
  game::ZOLT_Partto = 0;
}

}  // namespace

void PlayLenient(const uint8_t* data, size_t size, int maxUpdates, const std::function<void()>& afterUpdate) {
  journal::Stop();
  if (g_headlessHost) {
    // A fresh start in place: the host running and nothing held; the game is then created
    // anew under the journal (profile, loading screen, menus, world).
    g_headlessHost->ResumeGame();
    input::SetInputDevice(std::make_shared<InputDevice>());
    if (auto* delegate = dynamic_cast<GameDelegate*>(g_headlessHost->Delegate())) delegate->_input = input::device;
    ResetProcessState();
  }
  journal::Header header;
  zolt::ZOLT_Launch = journal::StartLenientReplay(data, size, &header) ? OptionsFrom(header) : OptionsFrom({});
  if (!g_headlessHost) {
    app::MakeGraphicsDevice = [] { return std::make_shared<gxtkNullGraphics>(); };
    g_headlessHost = new ZuHeadlessGame;
    if (!g_dataDirectory.empty()) g_headlessHost->appDirectory = FromBytes(g_dataDirectory);
    g_headlessHost->SetDeviceSize(800, 600);
    g_headlessGame = std::make_shared<MyGame>();
    g_headlessGame->New();
    g_headlessHost->StartGame();
  } else {
    // What the delegate does at a start, but with the devices it made the first time.
    graphics::SetFont(nullptr, 32);
    app::ValidateDeviceWindow(false);
    app::EnumDisplayModes();
    g_headlessGame->OnCreate();
  }
  // Quitting (F4, the menu's Quit, the close key) ends this journal instead of the process.
  void (*const previousHook)() = zuQuitHook;
  zuQuitHook = [] { throw QuitThrown{}; };
  journal::PlayHooks hooks;
  hooks.maxUpdates = maxUpdates;
  hooks.afterUpdate = afterUpdate;
  try {
    journal::Play(*g_headlessHost, hooks);
  } catch (const QuitThrown&) {
  }
  zuQuitHook = previousHook;
  journal::Stop();
}

}  // namespace game
