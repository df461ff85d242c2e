// solver_bench.cpp: the level solver's cost, and the full proof that its rolls win: ten
// thousand generator calls per difficulty on three screen shapes, every ready level played
// through the headless host with the solver's rolls as presses (enemies left out, as the solver
// leaves them out). Counters: ready levels, attempts the solver refused, and the longest win
// in updates (a level allows 3659). A level the rolls do not win stops the run with an error.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "game/solver.h"
#include "tests/game/game_harness.h"

namespace {

using game::world;

constexpr int kCalls = 10000;

// No sound card is needed: OpenAL Soft's null output, unless the caller chose another.
[[maybe_unused]] const int kNullAudio = setenv("ALSOFT_DRIVERS", "null", 0);

void BM_SolveReferenceLevel(benchmark::State& state) {
  harness::Harness& h = harness::Harness::Get();
  harness::ReferenceLevel(*h.game);
  for (auto _ : state) benchmark::DoNotOptimize(game::SolveLevel());
}
BENCHMARK(BM_SolveReferenceLevel)->Unit(benchmark::kMicrosecond);

struct Shape {
  int w, h;
};
constexpr Shape kShapes[] = {{800, 600}, {800, 450}, {450, 800}};

// Arguments: the shape's index and the difficulty.
void BM_ProveReadyLevelsThroughPlay(benchmark::State& state) {
  harness::Harness& h = harness::Harness::Get();
  const Shape shape = kShapes[state.range(0)];
  const int gameType = static_cast<int>(state.range(1));
  int ready = 0, unwinnable = 0, longest = 0;
  std::string failure;
  for (auto _ : state) {
    harness::ResetToPlay();
    zolt::jscrw = shape.w;
    zolt::jscrh = shape.h;
    zolt::ZOLT_GameType = gameType;
    world.plr.LevelSeed = 1000 + 7 * static_cast<float>(gameType);
    for (int call = 0; call < kCalls && failure.empty(); ++call) {
      h.game->NewLevel();
      for (int i = 0; i < world.generation.attempts; ++i) {
        unwinnable += world.generation.verdicts[i] == game::AttemptVerdict::kUnwinnable ? 1 : 0;
      }
      if (h.game->LevelReady == 0) continue;
      ++ready;
      const game::Solution solution = game::SolveLevel();
      harness::DisableEnemies();
      const harness::PlayOutcome outcome = harness::PlayRolls(h, solution.rolls);
      if (!solution.won || !outcome.won || !outcome.keyCollected || outcome.lost ||
          outcome.rollsPlayed != static_cast<int>(solution.rolls.size())) {
        failure = "seed " + std::to_string(world.generation.seed) + " was not won through play";
      }
      longest = std::max(longest, outcome.updates);
      zolt::ZOLT_EndofGame = 0;
    }
  }
  if (!failure.empty()) state.SkipWithError(failure.c_str());
  state.counters["calls"] = kCalls;
  state.counters["ready"] = ready;
  state.counters["refused_unwinnable"] = unwinnable;
  state.counters["longest_win_updates"] = longest;
}
BENCHMARK(BM_ProveReadyLevelsThroughPlay)
    ->ArgsProduct({{0, 1, 2}, {1, 2, 3}})
    ->ArgNames({"shape", "type"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
