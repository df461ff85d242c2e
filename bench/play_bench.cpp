// play_bench.cpp: the cost of one update of play, from the control table to the published draw
// records, on a busy level: seven enemies circling and all 250 particle slots in use.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "app/app.h"
#include "heavy_scene.h"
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
  const int active = bench::SetUpHeavyPlay(*game);

  for (auto _ : state) {
    bench::KeepHeavyPlayGoing();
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
