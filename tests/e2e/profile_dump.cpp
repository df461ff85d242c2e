// profile_dump.cpp: prints the best local score of each difficulty from the profile in the
// working directory, as the game loads it: "best EASY NORMAL HARD", and with --name also the
// player's name on a second line, "name NAME" (blanks at its end left out). For the end-to-end
// and browser tests.
#include <cstdio>
#include <cstring>

#include "host/headless_game.h"
#include "kit/online.h"
#include "kit/profile.h"
#include "kit/scores.h"

int main(int argc, char** argv) {
  ZuHeadlessGame host;
  zolt::SetGameNumber(527);  // as the game does before loading: the profile is checked with it
  zolt::Load();
  std::printf("best %d %d %d\n", zolt::ZOLT_Score[20 * 1 + zolt::kRowBest],
              zolt::ZOLT_Score[20 * 2 + zolt::kRowBest], zolt::ZOLT_Score[20 * 3 + zolt::kRowBest]);
  if (argc > 1 && std::strcmp(argv[1], "--name") == 0) {
    std::string name = ToUtf8(zolt::MyName());
    while (!name.empty() && name.back() == ' ') name.pop_back();
    std::printf("name %s\n", name.c_str());
  }
  return 0;
}
