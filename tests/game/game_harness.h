// game_harness.h: one headless host with the game object for a test program, the control keys,
// the sounds played, and the draw records queued, so that tests drive the real update cycle.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/app.h"
#include "game/my_game.h"
#include "game/particles.h"
#include "game/world.h"
#include "host/headless_game.h"
#include "host/input_device.h"
#include "kit/controls.h"
#include "kit/draw.h"
#include "kit/frame.h"
#include "kit/modes.h"
#include "kit/sound.h"

namespace harness {

inline std::vector<int> sounds;  // slots passed to PlaySFX, in order

struct Harness {
  ZuHeadlessGame* host = nullptr;
  std::shared_ptr<MyGame> game;

  // The one host and game object of this test program (the framework allows one App).
  static Harness& Get() {
    static Harness* h = [] {
      auto* made = new Harness;
      made->host = new ZuHeadlessGame;
      if (const char* dir = std::getenv("GORBULIN_BINARY_DIR")) made->host->appDirectory = S(dir);
      made->host->SetDeviceSize(800, 600);
      made->game = std::make_shared<MyGame>();
      made->game->New();
      made->host->StartGame();
      return made;
    }();
    zolt::PlaySFXObserver = [](int slot) { sounds.push_back(slot); };
    return *h;
  }

  // One update through the host, as the main loop runs it (one 60th of a second of clock).
  void Update(int count = 1) {
    for (int i = 0; i < count; ++i) {
      host->AdvanceTime(1.0 / 60);
      host->UpdateGame();
    }
  }

  static void Hold(int key, bool down = true) { input::device->keyDown[key] = down; }
  static void ReleaseAll() { input::device->keyDown.fill(false); }
};

// Play at 800 x 600 on Normal with no press locks, nothing queued and no sounds recorded.
inline void ResetToPlay() {
  Harness::ReleaseAll();
  zolt::ZOLT_Loader = 0;
  zolt::ZOLT_GameMode = 10;
  zolt::ZOLT_OptCred = 0;
  zolt::ZOLT_EndofGame = 0;
  zolt::ZOLT_EndReason = 0;
  zolt::ZOLT_Paused = 0;
  zolt::ZOLT_GameType = 2;
  zolt::jscrw = 800;
  zolt::jscrh = 600;
  zolt::ZOLT_ImgD[2] = 49;  // the play sprites' frame count, as the loading screen sets it
  zolt::kdis.fill(0);
  zolt::mdis.fill(0);
  game::ClearWorld();
  game::ResetParticles();
  game::ZOLT_Partto = 0;
  sounds.clear();
}

// The reference level: seed 8675 + 1735 on Normal, generated as the fourth level of a game.
// The blob starts at (16, 19), the key lies at (9, 14), the goal at (6, 18).
inline void ReferenceLevel(MyGame& g) {
  ResetToPlay();
  game::world.plr.LevelSeed = 8675;
  game::world.plr.PlrLevel = 3;
  g.NewLevel();
  sounds.clear();
}

inline void DisableEnemies() {
  for (game::Enemy& e : game::world.plr.enemies) e.EnemyActive = 0;
}

// Image records of a slot published by the last update (updates that queue more than 15
// records publish them), as (x, y, frame).
struct ImageRecord {
  float x, y;
  int frame;
};
inline std::vector<ImageRecord> PublishedImages(int slot) {
  std::vector<ImageRecord> out;
  for (int n = 0; n < zolt::Bufferup; ++n) {
    const float* r = &zolt::ZOLT_Buffer[n * zolt::kRecordFloats];
    if (r[zolt::Kind] == static_cast<float>(zolt::KindImage) && r[zolt::ImageSlot] == slot) {
      out.push_back({r[zolt::P1], r[zolt::P2], static_cast<int>(r[zolt::P3])});
    }
  }
  return out;
}

inline int CountSound(int slot) { return static_cast<int>(std::count(sounds.begin(), sounds.end(), slot)); }

// How a list of rolls played out.
struct PlayOutcome {
  int rollsPlayed = 0;    // rolls whose press play accepted
  int updates = 0;        // updates run
  bool keyCollected = false;
  bool won = false;       // the open goal was reached
  bool lost = false;      // a fall, a catch or the clock ended the game
};

// Plays rolls (directions 1..4) through the real update cycle as a player would: each one is
// held for one update while the blob stands, then the blob rolls on by itself until it stands
// again. Stops at the first refused press, a win or a loss.
inline PlayOutcome PlayRolls(Harness& h, const std::vector<int>& rolls) {
  static constexpr int kKeys[] = {0, KEY_UP, KEY_RIGHT, KEY_DOWN, KEY_LEFT};
  const game::Player& plr = game::world.plr;
  PlayOutcome out;
  auto settled = [&] {
    out.keyCollected = plr.KeyState == 2;
    out.won = plr.PlrWinTimer > 0;
    out.lost = plr.PlrDeathTimer > 0 || zolt::ZOLT_EndofGame > 0;
    return out.won || out.lost;
  };
  for (int dir : rolls) {
    if (dir < 1 || dir > 4) break;
    Harness::Hold(kKeys[dir]);
    h.Update();
    Harness::Hold(kKeys[dir], false);
    ++out.updates;
    if (plr.PlrMove != static_cast<float>(dir)) break;  // the press was refused
    ++out.rollsPlayed;
    // A roll ends within a few updates per cell; the clock ends the game long before this.
    while (plr.PlrMove != 0 && out.updates < 5000) {
      h.Update();
      ++out.updates;
    }
    // The blob may have stopped on the goal with the key picked up there: play judges the cell
    // in the next update, before it takes a press.
    h.Update();
    ++out.updates;
    if (settled()) break;
  }
  return out;
}

}  // namespace harness
