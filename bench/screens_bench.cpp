// screens_bench.cpp: one update of each of the kit's overlay screens as the game runs it: the
// options list, the credits, and the pause menu with its toy's star at its full 899 points.
// Reports the records each queues per update.
#include <benchmark/benchmark.h>

#include "kit/screens/credits.h"
#include "kit/draw.h"
#include "kit/frame.h"
#include "kit/modes.h"
#include "kit/screens/options.h"
#include "kit/screens/pause_menu.h"
#include "kit/profile.h"
#include "kit/text.h"

namespace {

using namespace zolt;

void SetUpScreens() {
  ZOLT_Font = 99;
  ZOLT_ImgD[99] = 128;
  ZOLT_ImgD[81] = 49;
  ZOLT_ImgD[90] = 16;
  ZOLT_ImgD[91] = 4;
  ZOLT_ImgW[90] = 128;
  jscrw = 800;
  jscrh = 600;
  SetDefaults();
}

// Runs one screen update per iteration and reports the records it queued.
template <typename Screen>
void RunScreen(benchmark::State& state, Screen screen) {
  SetUpScreens();
  int records = 0;
  for (auto _ : state) {
    Sprtup = 0;
    ResetDraw();
    screen();
    records = Sprtup;
    benchmark::DoNotOptimize(ZOLT_Draw.data());
  }
  state.counters["records"] = records;
}

void BM_Options(benchmark::State& state) {
  ZOLT_MenuPos[kOptScrollTarget] = ZOLT_MenuPos[kOptScrollPosition] = 128;
  RunScreen(state, [] {
    ZOLT_OptCred = 1;
    Options(0);
  });
}
BENCHMARK(BM_Options);

void BM_Credits(benchmark::State& state) {
  ZOLT_Creds = 0;
  DefaultCredits();
  AddCredit(String(), String(), String(), String(), String());
  RunScreen(state, [] {
    ZOLT_OptCred = 2;
    Credits(0);
  });
}
BENCHMARK(BM_Credits);

void BM_PauseMenuFullStar(benchmark::State& state) {
  paused = PauseToy{};
  for (int n = 1; n < kPauseStarPoints; ++n) paused.star[n] = {n * 37.0f, 1, 20.0f * n};
  RunScreen(state, [] {
    ZOLT_Paused = 1;
    paused.PauseHits = kPauseStarPoints - 1;
    paused.PauseBallX = static_cast<float>(jscrw - 256);  // resting in the middle of the ring
    paused.PauseBallY = static_cast<float>(jscrh / 2);
    paused.PauseBallDX = paused.PauseBallDY = 0;
    Pause_Menu();
  });
}
BENCHMARK(BM_PauseMenuFullStar);

}  // namespace
