// game_fuzz.cpp: fuzz target for the whole game through its front door. The input is read as
// a run journal (see host/journal.h) of input events, focus changes and online replies, leniently:
// a recorded journal plays as recorded, and a damaged one plays as far as it makes sense. The
// real game runs on the headless host through every screen it is driven to, for a bounded
// number of updates, and after each update the invariants below must hold.
//
// Its seed corpus tests/game/corpus/game/ holds journals recorded from real play (gorbulin
// --record), and two made by hand (far-*.jrnl) whose pointer and touch positions lie beyond any
// window; tools/fuzz.sh game SECONDS searches with it.
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/particles.h"
#include "game/replay.h"
#include "game/world.h"
#include "host/journal.h"
#include "kit/draw.h"
#include "kit/frame.h"
#include "kit/modes.h"
#include "kit/profile.h"
#include "kit/random.h"

namespace {

using namespace zolt;

// About 80 seconds of play: a recorded session of the title, a game and the options fits.
constexpr int kMaxUpdates = 5000;
// The profile check saves and loads the whole profile: done every so many updates.
constexpr int kProfileCheckEvery = 97;

int g_update = 0;
int g_offFloor = 0;  // updates of play in a row the blob has been off the floor without falling

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "game fuzz: after update %d: %s\n", g_update, what);
  std::abort();
}

void Expect(bool ok, const char* what) {
  if (!ok) Fail(what);
}

bool Whole(float v) { return std::isfinite(v) && v == std::floor(v); }

// The blob is on the grid or falling, and the level's tables hold what they may.
void CheckWorld() {
  const game::Player& p = game::world.plr;
  Expect(p.TileTheme >= 0 && p.TileTheme <= 7 && Whole(p.TileTheme), "tile set out of range");
  Expect(p.KeyState == 0 || p.KeyState == 1 || p.KeyState == 2, "key state out of range");
  Expect(game::ZOLT_Partto >= 0 && game::ZOLT_Partto < game::kParticleCount, "particle slot out of range");
  if (ZOLT_GameMode != 10 || !game::world.generation.ready) return;
  Expect(p.GridW >= game::kMinGridExtent && p.GridW <= game::kMaxGridExtent, "grid width out of its limits");
  Expect(p.GridH >= game::kMinGridExtent && p.GridH <= game::kMaxGridExtent, "grid height out of its limits");
  for (const game::Enemy& e : p.enemies) {
    if (e.EnemyActive != 1) continue;
    Expect(game::InsideGrid(static_cast<int>(e.EnemyX), static_cast<int>(e.EnemyY)), "an enemy circles outside the grid");
  }
  if (p.KeyState == 1) Expect(game::InsideGrid(static_cast<int>(p.KeyX), static_cast<int>(p.KeyY)), "the key lies outside the grid");
  if (p.PlrDeathTimer > 0 || p.PlrWinTimer > 0 || ZOLT_EndofGame > 0) {
    g_offFloor = 0;
    return;
  }
  Expect(Whole(p.PlrX) && Whole(p.PlrY), "the blob stands between cells");
  // Play judges the blob's cell once per update it runs (not while paused or under an
  // overlay screen): off the grid or on a void cell, it must be falling by the next one.
  if (ZOLT_Paused != 0 || ZOLT_OptCred != 0) return;
  const bool outside = p.PlrX < 0 || p.PlrX > p.GridW || p.PlrY < 0 || p.PlrY > p.GridH + 1;
  const bool offFloor = outside || game::CellTypeAt(static_cast<int>(p.PlrX), static_cast<int>(p.PlrY)) == game::kVoid;
  g_offFloor = offFloor ? g_offFloor + 1 : 0;
  Expect(g_offFloor <= 1, "the blob is off the floor and not falling");
}

void CheckScreens() {
  Expect(ZOLT_GameMode == 0 || ZOLT_GameMode == 1 || ZOLT_GameMode == 10 || ZOLT_GameMode == 11, "unknown game mode");
  Expect(ZOLT_OptCred >= 0 && ZOLT_OptCred <= 3, "unknown overlay screen");
  Expect(ZOLT_GameType >= 0 && ZOLT_GameType <= ZOLT_Levels, "unknown difficulty");
  Expect(ZOLT_Loader >= 0, "loading step below 0");
  Expect(ZOLT_Paused == 0 || ZOLT_Paused == 1, "pause flag out of range");
  Expect(Sprtup >= 0 && Sprtup <= kMaxRecords && Bufferup >= 0 && Bufferup <= kMaxRecords, "draw record count out of range");
  Expect(ZOLT_Set[MusicVolume] >= 0 && ZOLT_Set[MusicVolume] <= 10, "music volume out of range");
  Expect(ZOLT_Set[EffectsVolume] >= 0 && ZOLT_Set[EffectsVolume] <= 10, "effects volume out of range");
  for (int c : ZOLT_Username) Expect(c >= 0 && c <= 94, "a name character the screens cannot show");
}

// The profile the game would save passes the game's own checks: loaded back, nothing of it is
// replaced by defaults (settings, name, identity, every score block survive).
void CheckProfile() {
  const auto set = ZOLT_Set;
  const auto name = ZOLT_Username;
  const int idA = ZOLT_UserIDA, idB = ZOLT_UserIDB;
  const auto scores = ZOLT_Score;
  const uint32_t seed = Seed;
  const int lastSeed = ZOLT_Seed, debug = ZOLT_DebugMode, screenshot = ZOLT_ScreenshotMode;
  {
    journal::QuietScope quiet;  // loading makes a fresh identity first: not from the journal
    ZOLT_Set[ProfileGame] = ZOLT_GameNum;
    const String text = ProfileText();
    LoadProfileText(text);
  }
  for (int e = 0; e <= 200; ++e) {
    if (e == ProfileGame || e == Overscan || e == StatsOverlay || e == ScreenshotSetting) continue;
    if (ZOLT_Set[e] != set[e]) Fail("a saved setting does not load back");
  }
  Expect(ZOLT_Username == name, "the saved name does not load back");
  Expect(ZOLT_UserIDA == idA && ZOLT_UserIDB == idB, "the saved identity does not load back");
  Expect(ZOLT_Score == scores, "a saved score block fails its check");
  ZOLT_Set = set;
  ZOLT_Username = name;
  ZOLT_UserIDA = idA;
  ZOLT_UserIDB = idB;
  ZOLT_Score = scores;
  Seed = seed;
  ZOLT_Seed = lastSeed;
  ZOLT_DebugMode = debug;
  ZOLT_ScreenshotMode = screenshot;
}

void AfterUpdate() {
  ++g_update;
  CheckScreens();
  CheckWorld();
  if (g_update % kProfileCheckEvery == 0) CheckProfile();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("ALSOFT_DRIVERS", "null", 0);  // no sound card
  // The game saves its profile in the working directory: a folder of the target's own.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("gorbulin_game_fuzz_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  if (chdir(dir.c_str()) != 0) std::perror("game fuzz: chdir");
  static const std::filesystem::path made = dir;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(made, ignored);
  });
#ifdef GORBULIN_FUZZ_BINARY_DIR
  game::SetHeadlessDataDirectory(GORBULIN_FUZZ_BINARY_DIR);
#endif
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_update = 0;
  g_offFloor = 0;
  game::PlayLenient(data, size, kMaxUpdates, AfterUpdate);
  if (g_update > 0) CheckProfile();
  return 0;
}
