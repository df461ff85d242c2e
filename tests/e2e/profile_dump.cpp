// profile_dump.cpp: prints the best local score of each difficulty from the profile in the
// working directory, as the game loads it: "best EASY NORMAL HARD". For the end-to-end tests.
#include <cstdio>

#include "host/headless_game.h"
#include "kit/online.h"
#include "kit/profile.h"
#include "kit/scores.h"

int main() {
  ZuHeadlessGame host;
  zolt::SetGameNumber(527);  // as the game does before loading: the profile is checked with it
  zolt::Load();
  std::printf("best %d %d %d\n", zolt::ZOLT_Score[20 * 1 + zolt::kRowBest],
              zolt::ZOLT_Score[20 * 2 + zolt::kRowBest], zolt::ZOLT_Score[20 * 3 + zolt::kRowBest]);
  return 0;
}
