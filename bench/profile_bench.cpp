// profile_bench.cpp: saving and loading a full profile (every score entry non-zero), as text
// and through the state file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "app/app.h"
#include "host/headless_game.h"
#include "kit/modes.h"
#include "kit/profile.h"

namespace {

using namespace zolt;

// One host for all benchmarks (new identities read its clock), working in a fresh directory
// so that the state file lands there.
ZuHeadlessGame& Host() {
  static ZuHeadlessGame* host = [] {
    char pattern[] = "/tmp/gorbulin_profile_bench_XXXXXX";
    if (mkdtemp(pattern) != nullptr) std::filesystem::current_path(pattern);
    return new ZuHeadlessGame();
  }();
  app::_game = host;
  return *host;
}

// Long numbers everywhere, so the text is as large as profiles get in play.
void FillProfile() {
  ZOLT_GameNum = 527;
  for (int e = 0; e <= 200; ++e) ZOLT_Set[e] = 1000 + e;
  ZOLT_Set[ProfileGame] = 527;
  for (int u = 0; u < 16; ++u) ZOLT_Username[u] = 33 + u;
  ZOLT_UserIDA = 20261212;
  ZOLT_UserIDB = 153012345;
  for (int m = 0; m < 10000; ++m) ZOLT_Score[m] = 100000 + m * 37;
}

void BM_ProfileText(benchmark::State& state) {
  Host();
  FillProfile();
  size_t length = 0;
  for (auto _ : state) {
    String text = ProfileText();
    length = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["chars"] = static_cast<double>(length);
}
BENCHMARK(BM_ProfileText)->Unit(benchmark::kMicrosecond);

void BM_LoadProfileText(benchmark::State& state) {
  Host();
  FillProfile();
  const String text = ProfileText();
  for (auto _ : state) {
    LoadProfileText(text);
    benchmark::DoNotOptimize(ZOLT_Score);
  }
  ZOLT_Score.fill(0);
  LoadProfileText(text);
  if (ZOLT_Score[9999] != 100000 + 9999 * 37) state.SkipWithError("the profile did not load");
}
BENCHMARK(BM_LoadProfileText)->Unit(benchmark::kMicrosecond);

void BM_SaveToStateFile(benchmark::State& state) {
  Host();
  FillProfile();
  for (auto _ : state) Save();
}
BENCHMARK(BM_SaveToStateFile)->Unit(benchmark::kMicrosecond);

void BM_LoadFromStateFile(benchmark::State& state) {
  Host();
  FillProfile();
  Save();
  for (auto _ : state) {
    Load();
    benchmark::DoNotOptimize(ZOLT_Score);
  }
  ZOLT_Score.fill(0);
  Load();
  if (ZOLT_Score[9999] != 100000 + 9999 * 37) state.SkipWithError("the state file did not load");
}
BENCHMARK(BM_LoadFromStateFile)->Unit(benchmark::kMicrosecond);

}  // namespace
