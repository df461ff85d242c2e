// solver_test.cpp: the level solver on small hand-made grids, which attempts of the generator
// come out ready now that the solver joins the verdict, and the solver's rolls winning
// generated levels through the real play update.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/solver.h"
#include "game_harness.h"

using namespace harness;
using game::world;

namespace {

std::string RollLetters(const std::vector<int>& rolls) {
  std::string out;
  for (int dir : rolls) out += " URDL"[dir];
  return out;
}

std::string Verdicts() {
  std::string out;
  for (int i = 0; i < world.generation.attempts; ++i) out += static_cast<char>(world.generation.verdicts[i]);
  return out;
}

// Lays a level out from rows of letters, from cell (0, 0): . void, o floor, X wall, G goal,
// S the start (floor), K the key (floor), Q the key on the goal. Everything else is void.
void LayOut(const std::vector<std::string>& rows) {
  game::ClearWorld();
  game::Player& plr = world.plr;
  plr.GridW = plr.GridH = 12;
  plr.KeyState = 1;
  for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
    for (int x = 0; x < static_cast<int>(rows[y].size()); ++x) {
      const char c = rows[y][x];
      int type = game::kVoid;
      if (c == 'o' || c == 'S' || c == 'K') type = game::kFloor;
      if (c == 'X') type = game::kWall;
      if (c == 'G' || c == 'Q') type = game::kGoal;
      game::CellAt(x, y).CellType = type;
      if (c == 'S') {
        plr.PlrX = static_cast<float>(x);
        plr.PlrY = static_cast<float>(y);
      }
      if (c == 'K' || c == 'Q') {
        plr.KeyX = static_cast<float>(x);
        plr.KeyY = static_cast<float>(y);
      }
    }
  }
}

TEST(Solver, RollsOnHandMadeGrids) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    const char* rolls;  // "" when no list of rolls wins
  };
  const Case cases[] = {
      {"the key, then the open goal in the same roll", {"XSoKoGX"}, "R"},
      {"a closed goal is rolled over; the blob comes back", {"XSoGoKX"}, "RL"},
      {"the key on the goal", {"XSoQX"}, "R"},
      {"a void cell ends the roll as a fall", {"XSo.KGX"}, ""},
      {"leaving the grid is a fall, past a closed goal too", {"GoSoK"}, ""},
      {"the goal without the key is not a win", {"XSoGX", "....."}, ""},
      {"rolls go on until a wall is ahead: the key is passed, then down to the goal",
       {"XXXXXXX", "XSooKoX", "XoXXXGX", "XXXXXXX"},
       "RD"},
      // The generator's check run turns wherever a wall touches it; a rolling blob passes by.
      {"a wall beside the path does not stop a roll", {"....X....", "XSooooooX", "....K....", "....G...."}, ""},
      {"a wall next to the blob is no roll; the shortest list wins",
       {"XXXXXXXX", "XSoooooX", "XoXXXXoX", "XoooKGoX", "XXXXXXXX"},
       "DR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayOut(c.rows);
    const game::Player before = world.plr;
    const game::Solution solution = game::SolveLevel();
    EXPECT_EQ(solution.won, *c.rolls != '\0');
    EXPECT_EQ(RollLetters(solution.rolls), c.rolls);
    EXPECT_EQ(game::LevelIsWinnable(), solution.won);
    // The search leaves the level as it was.
    EXPECT_EQ(world.plr.PlrX, before.PlrX);
    EXPECT_EQ(world.plr.KeyState, before.KeyState);
  }
  game::ClearWorld();
}

// Which attempts come out ready, one letter per attempt (w the walk, k the key, c the check
// run, n the goal too near, u no list of rolls wins, R ready), for runs of the seed sequence
// as play meets them.
TEST(Solver, GoldenVerdictsOfAHundredGeneratorCalls) {
  struct Run {
    float seedBefore;
    int screenW, screenH;
    int gameType;
    float levelBefore;
    std::vector<std::string> verdicts;  // one per call
  };
  // Each run holds at least one call that the check run's turn marks decide: a replay that
  // kept the marks it passed would flip its turning sense again there.
  const Run runs[] = {
      {8675, 800, 600, 2, 3,
       {"cccR", "ckkcwwwcccc", "wwcwccwwccw", "wkcwcckwccc", "kwcckcwccck", "wR", "kwckwcccckc", "wccccwccwkk",
        "cwckccwwwwc", "cwwccwcwwkc", "wwwcwwkkwcw", "kwkcccwccww", "wwwwwckcccc", "ccccckckcwc", "ccccwckkccc",
        "ccwcwwcwccc", "kccccwcwcwc", "kckwcckwcwc", "wcwwcwcwckw", "wcckckcccww", "cccccwccccw", "cwcccckccwk",
        "ccckkcckwww", "ccwcwwccccc", "cccwcccckcc"}},
      {164825 - 1735 * 11, 800, 450, 1, 0,
       {"cckwcwckckk", "kwcccwkkkww", "wkcwccwwccc", "wcwwccccwcc", "ckwcccwwcww", "cwcwwwckwcc", "ccwkkcckwww",
        "ccckwccccck", "wccwkwkwckw", "ccwkkkwwccc", "cccckwwcccw", "wcccwcwkwck", "wcwwcccwckc", "cwccwwccwww",
        "ckcwcwwcwcc", "kwccccckckw", "kwwcwcccckc", "wcckwkccckw", "wkcckkwkccc", "ccccwwwwwkw", "cccccwccccc",
        "ckwkwwcwwwc", "ckcwwcwkwcc", "ckwcwkwwwww", "cccwwcwcwww"}},
      {6940, 450, 800, 2, 0,
       {"wccwwccwccc", "wcwwcwccwwk", "kcwkwkcccww", "wcwwwkkcwkc", "cckccccwwcc", "wkcwwckcccw", "wckkwccwcR",
        "kcwkwwwcccw", "wwcwwckcwcw", "wccccwkcwwc", "ckccccwccck", "wwccwkccwwc", "R", "ccccwcwkwcw",
        "kcwccccwwkw", "ckwkkccwkkc", "ckkwkckkwww", "kkwccwcwkww", "kccwwcccccc", "ckcwcwcckcc", "kwkcwcwcckk",
        "cwkwwcckwck", "cwwcwcwwkkR", "kccccwccwww", "cccccwwwkcc", "kcwcwwccwcw", "cccccccwkwc", "cccwccwkwcw",
        "ccwckcwcwcw", "ccccccckkkc"}},
      // Around the level that the check run accepted but no blob can win: the 20th call here
      // (seed 3386844) made it on its tenth attempt.
      {3385109 - 1735 * 19, 450, 800, 3, 10,
       {"ckwkwwwcwcw", "wccwwwckwcc", "cwcwkcwckwc", "ckwcwcwwcwc", "wwcwwwwckkw", "cckkwwccwcw", "wwkcccwkwwc",
        "ccccwkccwcw", "wkccccwkcww", "kwwcwwwccwc", "ccwwckkwccw", "wcwckcccccw", "wcwckccwwwc", "cwccwkckwwk",
        "ccccckccccc", "cwcccwcckwc", "ckwwcwwwccw", "ccckcccwkcw", "kwwwckckccw", "wwwkcccwcuw", "kcwwwcwcccc",
        "wwccwkwkckw", "ccwcwkccwcc", "ccwccccwccc", "cckkcckwwkw"}},
  };
  MyGame myGame;
  for (const Run& run : runs) {
    game::ClearWorld();
    zolt::jscrw = run.screenW;
    zolt::jscrh = run.screenH;
    zolt::ZOLT_GameType = run.gameType;
    world.plr.LevelSeed = run.seedBefore;
    world.plr.PlrLevel = run.levelBefore;
    float level = run.levelBefore;
    for (const std::string& expected : run.verdicts) {
      myGame.NewLevel();
      SCOPED_TRACE("seed " + std::to_string(world.generation.seed));
      EXPECT_EQ(Verdicts(), expected);
      EXPECT_EQ(world.generation.attempts, static_cast<int>(expected.size()));
      // Ready exactly when the last attempt is; only ready levels count.
      const bool ready = expected.back() == 'R';
      EXPECT_EQ(myGame.LevelReady, ready ? 1 : 0);
      level += ready ? 1 : 0;
      EXPECT_EQ(world.plr.PlrLevel, level);
    }
  }
  zolt::jscrw = 800;
  zolt::jscrh = 600;
  game::ClearWorld();
}

// The solver's rolls, pressed through the headless host into the real play update, collect
// the key and complete every ready level of a sample of generator calls on three screen
// shapes. (bench/solver_bench plays ten thousand calls per shape and difficulty.)
TEST(Solver, RollsWinGeneratedLevelsThroughPlay) {
  Harness& h = Harness::Get();
  struct Shape {
    int w, h;
    float seedBefore;
    int levels;  // ready levels to play; they are about one call in twenty
  };
  const Shape shapes[] = {
      {800, 600, 6744959 - 1735, 1},  // the key lies on the goal, which the last roll stops on
      {800, 600, 8675, 6},
      {800, 450, 4242, 6},
      {450, 800, 3385109 - 1735 * 19, 6},
  };
  constexpr int kMaxCalls = 1000;
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
    ResetToPlay();
    zolt::jscrw = shape.w;
    zolt::jscrh = shape.h;
    world.plr.LevelSeed = shape.seedBefore;
    int played = 0;
    for (int call = 0; call < kMaxCalls && played < shape.levels; ++call) {
      h.game->NewLevel();
      if (h.game->LevelReady == 0) continue;
      SCOPED_TRACE("seed " + std::to_string(world.generation.seed));
      const game::Solution solution = game::SolveLevel();
      ASSERT_TRUE(solution.won);
      DisableEnemies();
      const PlayOutcome outcome = PlayRolls(h, solution.rolls);
      EXPECT_EQ(outcome.rollsPlayed, static_cast<int>(solution.rolls.size()));
      EXPECT_TRUE(outcome.keyCollected);
      EXPECT_TRUE(outcome.won);
      EXPECT_FALSE(outcome.lost);
      ++played;
      // The next level starts from a standing blob in a running game.
      zolt::ZOLT_EndofGame = 0;
    }
    EXPECT_EQ(played, shape.levels);
  }
  ResetToPlay();
}

}  // namespace
