// level_bench.cpp: time per MyGame::NewLevel call on an 800 x 600 virtual screen: the mean over
// a fixed run of seeds as play meets them, and the worst call, a seed whose eleven attempts
// all fail. A call runs inside one update, so it should stay far below the 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "game/my_game.h"
#include "game/world.h"
#include "kit/frame.h"
#include "kit/modes.h"

namespace {

constexpr float kFirstSeed = 0;  // the run starts at the level after seed 0
constexpr int kRunLength = 1000;
// The LevelSeed before the call whose level fails all eleven attempts with the most draws of
// the generator (56,189) among the first 3000 levels of the sequence from 0.
constexpr float kWorstSeed = 1592730;

void Prepare() {
  zolt::jscrw = 800;
  zolt::jscrh = 600;
  zolt::ZOLT_GameType = 2;
  game::ClearWorld();
}

// The mean over the run, and the slowest call of the run as a counter.
void BM_NewLevelRun(benchmark::State& state) {
  Prepare();
  MyGame myGame;
  double worstSeconds = 0;
  int call = 0;
  for (auto _ : state) {
    if (call % kRunLength == 0) game::world.plr.LevelSeed = kFirstSeed;
    game::world.plr.PlrLevel = 3;
    const auto start = std::chrono::steady_clock::now();
    myGame.NewLevel();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    worstSeconds = std::max(worstSeconds, took.count());
    ++call;
  }
  state.counters["slowest_us"] = worstSeconds * 1e6;
}
BENCHMARK(BM_NewLevelRun)->Iterations(kRunLength * 5)->Unit(benchmark::kMicrosecond);

void BM_NewLevelAllAttemptsFail(benchmark::State& state) {
  Prepare();
  MyGame myGame;
  for (auto _ : state) {
    game::world.plr.LevelSeed = kWorstSeed;
    game::world.plr.PlrLevel = 3;
    myGame.NewLevel();
  }
  if (myGame.LevelReady != 0 || game::world.generation.attempts != 11) {
    state.SkipWithError("the worst-case seed no longer fails all eleven attempts");
  }
}
BENCHMARK(BM_NewLevelAllAttemptsFail)->Unit(benchmark::kMicrosecond);

// The CPU time of this thread, in seconds: a call preempted by other programs is not charged
// for their time.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The worst call over 5000 seeds of the sequence as play meets them. Each seed's call is timed
// several times and its fastest run kept, so that a shared, noisy machine does not pass its
// interruptions off as slow seeds. A call should take at most 1 % of the 16.7 ms frame.
void BM_NewLevelWorstOf5000Seeds(benchmark::State& state) {
  Prepare();
  MyGame myGame;
  constexpr int kSeeds = 5000;
  constexpr int kRepeats = 5;
  double worst = 0, total = 0;
  float worstSeed = 0;
  for (auto _ : state) {
    worst = total = 0;
    float seedBefore = kFirstSeed;
    for (int i = 0; i < kSeeds; ++i) {
      double best = 1e9;
      for (int r = 0; r < kRepeats; ++r) {
        game::world.plr.LevelSeed = seedBefore;
        game::world.plr.PlrLevel = 3;
        const double start = ThreadSeconds();
        myGame.NewLevel();
        best = std::min(best, ThreadSeconds() - start);
      }
      total += best;
      if (best > worst) {
        worst = best;
        worstSeed = seedBefore;
      }
      seedBefore = game::world.plr.LevelSeed;
    }
  }
  state.counters["worst_us"] = worst * 1e6;
  state.counters["mean_us"] = total / kSeeds * 1e6;
  state.counters["worst_seed_before"] = worstSeed;
}
BENCHMARK(BM_NewLevelWorstOf5000Seeds)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
