// play_bench.cpp: the cost of one update of play, from the control table to the published draw
// records, on a busy level: seven enemies circling and all 250 particle slots in use.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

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

namespace {

void BM_PlayUpdate(benchmark::State& state) {
  static ZuHeadlessGame* host = new ZuHeadlessGame;
  static std::shared_ptr<MyGame> game = [] {
    auto g = std::make_shared<MyGame>();
    g->New();
    host->StartGame();
    return g;
  }();

  // The reference level generated on Hard as a fourth level: seven enemies take part.
  zolt::ZOLT_Loader = 0;
  zolt::ZOLT_GameMode = 10;
  zolt::ZOLT_EndofGame = 0;
  zolt::ZOLT_GameType = 3;
  zolt::jscrw = 800;
  zolt::jscrh = 600;
  game::ClearWorld();
  game::Player& plr = game::world.plr;
  plr.LevelSeed = 8675;
  plr.PlrLevel = 3;
  game->NewLevel();
  int active = 0;
  for (const game::Enemy& e : plr.enemies) active += e.EnemyActive == 1;

  // A full pool of sparks that stay where they are and never fade out.
  for (int i = 0; i < game::kParticleCount; ++i) game::ThrowParticle(100.0f + i, 300, game::kPartSpark, i % 9 + 1, 0, 0);
  for (game::Particle& p : game::part) p.PartLife = 1e9f;

  // Right is held against a wall, so the input is read and refused in every update.
  game::CellAt(static_cast<int>(plr.PlrX) + 1, static_cast<int>(plr.PlrY)).CellType = game::kWall;
  input::device->keyDown[KEY_RIGHT] = true;

  for (auto _ : state) {
    plr.PlrTime = 3000;    // the level never times out
    plr.PlrStarted = 0;    // and the enemies never catch the blob
    host->AdvanceTime(1.0 / 60);
    host->UpdateGame();
    benchmark::DoNotOptimize(zolt::Bufferup);
  }
  input::device->keyDown[KEY_RIGHT] = false;
  state.counters["enemies"] = active;
  state.counters["records"] = zolt::Bufferup;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
