// level_test.cpp: level generation and the world model: the reference level, what follows from
// the seed, enemy counts, isSolid at the grid's edges, turning, and a sweep over seeds and
// screen shapes that keeps every level inside the grid.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/my_game.h"
#include "game/world.h"
#include "kit/frame.h"
#include "kit/modes.h"
#include "kit/random.h"
#include "kit/sound.h"

namespace {

using game::world;

class Level : public ::testing::Test {
 protected:
  void SetUp() override {
    game::ClearWorld();
    zolt::jscrw = 800;
    zolt::jscrh = 600;
    zolt::ZOLT_GameType = 2;
  }
  void TearDown() override {
    zolt::jscrw = 800;
    zolt::jscrh = 600;
    zolt::ZOLT_GameType = 0;
    game::ClearWorld();
  }

  // Generates the level that follows levelSeed, as play does, after `level` completed levels.
  int Generate(float levelSeed, float level, int screenW = 800, int screenH = 600) {
    zolt::jscrw = screenW;
    zolt::jscrh = screenH;
    world.plr.LevelSeed = levelSeed;
    world.plr.PlrLevel = level;
    myGame.NewLevel();
    return myGame.LevelReady;
  }

  MyGame myGame;
};

struct Counts {
  int byType[4] = {0, 0, 0, 0};
  int route = 0;
};

Counts CountCells(int lastX, int lastY) {
  Counts counts;
  for (int y = 0; y <= lastY; ++y) {
    for (int x = 0; x <= lastX; ++x) {
      const game::Cell& cell = game::CellAt(x, y);
      ++counts.byType[cell.CellType];
      if (cell.CellStep >= 1) ++counts.route;
    }
  }
  return counts;
}

// Everything a seed decides: the grid and the player record apart from the tile set.
struct Snapshot {
  std::vector<int> cells;
  game::Player plr;
};

Snapshot TakeSnapshot() {
  Snapshot s;
  for (const auto& row : world.grid)
    for (const game::Cell& c : row) s.cells.insert(s.cells.end(), {c.CellType, c.CellDir, c.CellStep, c.CellTurn});
  s.plr = world.plr;
  return s;
}

void ExpectSameLevel(const Snapshot& a, const Snapshot& b) {
  EXPECT_EQ(a.cells, b.cells);
  const game::Player& p = a.plr;
  const game::Player& q = b.plr;
  EXPECT_EQ(std::vector<float>({p.PlrX, p.PlrY, p.KeyX, p.KeyY, p.KeyState, p.PlrLevel, p.LevelSeed, p.GridW,
                                p.GridH, p.PlrStartDir, p.PlrTime}),
            std::vector<float>({q.PlrX, q.PlrY, q.KeyX, q.KeyY, q.KeyState, q.PlrLevel, q.LevelSeed, q.GridW,
                                q.GridH, q.PlrStartDir, q.PlrTime}));
  for (size_t k = 0; k < p.enemies.size(); ++k) {
    const game::Enemy& e = p.enemies[k];
    const game::Enemy& f = q.enemies[k];
    EXPECT_EQ(std::vector<float>({e.EnemyActive, e.EnemyX, e.EnemyY, e.EnemyRadius, e.EnemyAngle, e.EnemySpin}),
              std::vector<float>({f.EnemyActive, f.EnemyX, f.EnemyY, f.EnemyRadius, f.EnemyAngle, f.EnemySpin}))
        << "enemy " << k;
  }
}

// Sets the generator so that its next step yields the 24-bit value n.
void NextDrawIs(uint32_t n) {
  constexpr uint32_t kInverseMultiplier = 4276115653u;  // 1664525 * this == 1 mod 2^32
  zolt::Seed = ((n << 8) - 1013904223u) * kInverseMultiplier;
}

constexpr float kReferenceSeed = 8675;  // before the call; the level uses 10410
constexpr float kFailingSeed = 0;       // the level after it (1735) fails all eleven attempts

}  // namespace

TEST_F(Level, ReferenceLevel) {
  zolt::ZOLT_LastTune.clear();
  ASSERT_EQ(Generate(kReferenceSeed, 3), 1);
  EXPECT_EQ(zolt::ZOLT_LastTune, u"raddish");  // a ready level starts the tune
  const game::Player& plr = world.plr;

  EXPECT_EQ(plr.LevelSeed, 10410);
  EXPECT_EQ(world.generation.seed, 10410);
  EXPECT_TRUE(world.generation.ready);
  EXPECT_EQ(plr.PlrLevel, 4);
  EXPECT_EQ(plr.GridW, 736.0f / 24.0f);
  EXPECT_EQ(plr.GridH, 568.0f / 24.0f);
  EXPECT_EQ(plr.CellSize, 24);
  EXPECT_EQ(plr.PlrTime, 3659);
  EXPECT_EQ(plr.PlrStartTurn, 0);
  EXPECT_EQ(plr.PlrOffX, 0);
  EXPECT_EQ(plr.PlrOffY, 0);

  EXPECT_EQ(plr.PlrX, 16);
  EXPECT_EQ(plr.PlrY, 19);
  EXPECT_EQ(plr.KeyX, 9);
  EXPECT_EQ(plr.KeyY, 14);
  EXPECT_EQ(plr.KeyState, 1);
  EXPECT_EQ(world.generation.goalX, 6);
  EXPECT_EQ(world.generation.goalY, 18);
  EXPECT_EQ(game::CellAt(6, 18).CellType, game::kGoal);

  const Counts counts = CountCells(30, 23);
  EXPECT_EQ(counts.byType[game::kFloor], 197);
  EXPECT_EQ(counts.byType[game::kWall], 21);
  EXPECT_EQ(counts.byType[game::kGoal], 1);
  EXPECT_EQ(counts.byType[game::kVoid], 525);
  EXPECT_EQ(counts.route, 36);

  struct Expected {
    float x, y, radius, angle;
  };
  const Expected active[] = {{24, 14, 126, 74}, {11, 22, 125, 328}, {16, 23, 86, 250}};
  for (size_t k = 0; k < plr.enemies.size(); ++k) {
    const game::Enemy& e = plr.enemies[k];
    SCOPED_TRACE(k);
    EXPECT_EQ(e.EnemyActive, k < 3 ? 1 : 0);
    if (k < 3) {
      EXPECT_EQ(e.EnemyX, active[k].x);
      EXPECT_EQ(e.EnemyY, active[k].y);
      EXPECT_EQ(e.EnemyRadius, active[k].radius);
      EXPECT_EQ(e.EnemyAngle, active[k].angle);
    }
    EXPECT_EQ(game::CellAt(static_cast<int>(e.EnemyX), static_cast<int>(e.EnemyY)).CellType, game::kWall);
    EXPECT_GT(std::fabs(e.EnemySpin), 1.5f);
    EXPECT_LT(std::fabs(e.EnemySpin), 2.5f);
  }
}

TEST_F(Level, SeedAloneDecidesAllButTheTileSet) {
  // Whatever the generator held before, the level is the same; the tile set comes from the
  // draw taken before the restart (r = 0 gives set 0, the largest r set 7).
  Snapshot first;
  const uint32_t drawsBefore[] = {0, (1u << 24) - 1, 123456};
  const float themes[] = {0, 7, -1};
  for (int i = 0; i < 3; ++i) {
    game::ClearWorld();
    NextDrawIs(drawsBefore[i]);
    Generate(kReferenceSeed, 3);
    if (themes[i] >= 0) {
      EXPECT_EQ(world.plr.TileTheme, themes[i]);
    }
    if (i == 0) {
      first = TakeSnapshot();
    } else {
      ExpectSameLevel(first, TakeSnapshot());
    }
  }
}

TEST_F(Level, FailedSeedIsSkippedByTheNextCall) {
  world.plr.PlrScore = 120;
  world.plr.PlrWinTicks = 50;
  zolt::ZOLT_LastTune.clear();
  EXPECT_EQ(Generate(kFailingSeed, 2), 0);
  EXPECT_TRUE(zolt::ZOLT_LastTune.empty());  // no tune while no level is ready
  EXPECT_EQ(world.generation.seed, 1735);
  EXPECT_EQ(world.generation.attempts, 11);
  EXPECT_FALSE(world.generation.ready);
  EXPECT_EQ(world.generation.goalX, -1);
  EXPECT_EQ(world.plr.PlrLevel, 2);  // only successful levels count
  EXPECT_EQ(world.plr.PlrTime, 3659);

  // Play calls again in the next update, which moves on through the seed sequence.
  for (int call = 2; call <= 6; ++call) {
    myGame.NewLevel();
    EXPECT_EQ(world.plr.LevelSeed, 1735.0f * call);
  }
  EXPECT_EQ(myGame.LevelReady, 1);  // 10410, the reference level
  EXPECT_EQ(world.generation.attempts, 4);
  EXPECT_EQ(world.plr.PlrLevel, 3);
  EXPECT_EQ(world.plr.PlrScore, 120);  // score and win ticks carry over
  EXPECT_EQ(world.plr.PlrWinTicks, 50);

  // The seed sequence wraps at 12345678.
  world.plr.LevelSeed = 12345000;
  myGame.NewLevel();
  EXPECT_EQ(world.plr.LevelSeed, 1057);
}

TEST_F(Level, EnemyCountFollowsDifficultyAndLevel) {
  struct Case {
    int type;
    float levelBefore;  // the reference level succeeds, so the level becomes this + 1
    int active;
  };
  const Case cases[] = {
      {1, 0, 0}, {1, 3, 2}, {1, 9, 3},  // Easy: level - 2, at most 3
      {2, 0, 0}, {2, 3, 3}, {2, 9, 5},  // Normal: level - 1, at most 5
      {3, 0, 2}, {3, 2, 6}, {3, 9, 7},  // Hard: twice the level, at most 7
  };
  std::array<game::Enemy, 10> placed{};
  for (const Case& c : cases) {
    zolt::ZOLT_GameType = c.type;
    ASSERT_EQ(Generate(kReferenceSeed, c.levelBefore), 1);
    int active = 0;
    for (const game::Enemy& e : world.plr.enemies) active += e.EnemyActive == 1 ? 1 : 0;
    EXPECT_EQ(active, c.active) << "type " << c.type << " level " << c.levelBefore + 1;
    // All ten records are placed whatever the count, so the positions never change.
    if (&c == &cases[0]) placed = world.plr.enemies;
    for (size_t k = 0; k < placed.size(); ++k) {
      EXPECT_EQ(world.plr.enemies[k].EnemyX, placed[k].EnemyX);
      EXPECT_EQ(world.plr.enemies[k].EnemyAngle, placed[k].EnemyAngle);
    }
  }
}

TEST_F(Level, IsSolidOutsideTheGrid) {
  ASSERT_EQ(Generate(kReferenceSeed, 3), 1);  // GridW 30.67, GridH 23.67
  // Column 31 and row 24 are inside the bounds test but never written.
  game::CellAt(31, 6).CellType = game::kWall;
  game::CellAt(32, 5).CellType = game::kWall;
  game::CellAt(7, 25).CellType = game::kWall;
  struct Case {
    int x, y, expected;
  };
  const Case cases[] = {
      {31, 5, 0}, {31, 6, 2},  // read: 31 < GridW + 1
      {32, 5, 0}, {7, 25, 0},  // beyond GridW + 1 and GridH + 1, whatever the cell holds
      {-1, 3, 0}, {3, -1, 0},  {-1000, -1000, 0}, {1 << 30, 5, 0},
      {7, 18, 2}, {6, 18, 3},  {16, 19, 1},  // wall, goal and the start's floor
  };
  for (const Case& c : cases) EXPECT_EQ(myGame.isSolid(c.x, c.y), c.expected) << c.x << "," << c.y;

  // Extents larger than the grid (never made by NewLevel) still read nothing outside it.
  world.plr.GridW = 1000;
  world.plr.GridH = 1000;
  EXPECT_EQ(myGame.isSolid(500, 500), 0);
  EXPECT_EQ(myGame.isSolid(game::kGridCols, 0), 0);
}

TEST(World, TurningRule) {
  struct Case {
    int dir, turn, expected;
  };
  const Case cases[] = {
      {1, 0, 2}, {2, 0, 3}, {3, 0, 4}, {4, 0, 1},  // clockwise
      {1, 2, 2}, {4, 2, 1},                        // 2 turns like 0
      {1, 1, 4}, {4, 1, 3}, {3, 1, 2}, {2, 1, 1},  // counter-clockwise
  };
  for (const Case& c : cases) EXPECT_EQ(game::Turn(c.dir, c.turn), c.expected) << c.dir << " turn " << c.turn;
}

TEST(World, GridExtentAndPlacement) {
  struct Case {
    int screen, margin;
    float extent;
  };
  const Case cases[] = {
      {800, 64, 736.0f / 24}, {600, 32, 568.0f / 24}, {450, 32, 418.0f / 24},
      {80, 64, game::kMinGridExtent}, {-5, 32, game::kMinGridExtent},  // too small for a level
      {5000, 64, game::kMaxGridExtent},                                // beyond the grid
  };
  for (const Case& c : cases) EXPECT_EQ(game::GridExtent(c.screen, c.margin), c.extent) << c.screen;

  game::ClearWorld();
  world.plr.CellSize = 24;
  world.plr.GridW = 736.0f / 24;
  world.plr.GridH = 568.0f / 24;
  const game::GridPlacement placement = game::PlaceGrid(800, 600);
  EXPECT_NEAR(placement.offX + 24 * 0, 44, 1e-3);  // cell (0, 0) centred at about (44, 32)
  EXPECT_NEAR(placement.offY, 32, 1e-3);
  // The stored extents place the level on whatever screen the window has now.
  EXPECT_NEAR(game::PlaceGrid(1000, 700).offY, 132, 1e-3);
  game::ClearWorld();
}

TEST_F(Level, SweepKeepsEveryLevelInsideTheGrid) {
  // Screens in the order a player might resize through them, without clearing the world in
  // between, so that cells left by a larger grid would show.
  struct Screen {
    int w, h;
  };
  const Screen screens[] = {{800, 600}, {800, 800}, {800, 450}, {450, 800}, {80, 800},
                            {800, 80},  {100, 100}, {0, -40},   {5000, 3000}, {800, 343}};
  // Each screen runs through the seed sequence as play does, until it has seen enough levels
  // and at least one generated successfully (small grids succeed about once in 90 seeds).
  constexpr int kCalls = 250;
  constexpr int kMaxCalls = 2000;
  for (const Screen& screen : screens) {
    SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h));
    zolt::jscrw = screen.w;
    zolt::jscrh = screen.h;
    world.plr.LevelSeed = 4242;
    int ready = 0;
    for (int call = 0; call < kMaxCalls && (call < kCalls || ready == 0); ++call) {
      const float seedBefore = world.plr.LevelSeed;
      world.plr.PlrLevel = 5;
      myGame.NewLevel();
      const game::Player& plr = world.plr;
      ASSERT_GE(plr.GridW, game::kMinGridExtent);
      ASSERT_GE(plr.GridH, game::kMinGridExtent);
      ASSERT_LE(plr.GridW, game::kMaxGridExtent);
      ASSERT_LE(plr.GridH, game::kMaxGridExtent);
      const int lastX = static_cast<int>(plr.GridW);
      const int lastY = static_cast<int>(plr.GridH);

      // The walker's route (and so the start) keeps off the outer columns and rows.
      bool inside = true;
      int goals = 0;
      for (int y = 0; y < game::kGridRows; ++y) {
        for (int x = 0; x < game::kGridCols; ++x) {
          const game::Cell& cell = world.grid[y][x];
          if (x > lastX || y > lastY) {
            inside = inside && cell.CellType == game::kVoid && cell.CellStep == 0;
          } else if (cell.CellStep >= 1) {
            inside = inside && x >= 1 && y >= 1 && x <= lastX - 1 && y <= lastY - 1;
          }
          goals += cell.CellType == game::kGoal ? 1 : 0;
        }
      }
      ASSERT_TRUE(inside) << "seed " << seedBefore;
      ASSERT_GE(game::CellAt(static_cast<int>(plr.PlrX), static_cast<int>(plr.PlrY)).CellStep, 1);
      ASSERT_GE(plr.KeyX, 0);
      ASSERT_LE(plr.KeyX, lastX + 1);
      ASSERT_LE(plr.KeyY, lastY + 1);
      for (const game::Enemy& e : plr.enemies) {
        ASSERT_EQ(game::CellTypeAt(static_cast<int>(e.EnemyX), static_cast<int>(e.EnemyY)), game::kWall);
        ASSERT_GE(e.EnemyRadius, 72);
        ASSERT_LE(e.EnemyRadius, 140);
        ASSERT_GE(e.EnemyAngle, 0);
        ASSERT_LE(e.EnemyAngle, 360);
      }
      if (myGame.LevelReady == 0) continue;

      ++ready;
      const int sx = static_cast<int>(plr.PlrX), sy = static_cast<int>(plr.PlrY);
      const int kx = static_cast<int>(plr.KeyX), ky = static_cast<int>(plr.KeyY);
      const int gx = world.generation.goalX, gy = world.generation.goalY;
      ASSERT_EQ(goals, 1);
      ASSERT_EQ(game::CellAt(gx, gy).CellType, game::kGoal);
      ASSERT_TRUE(std::abs(gx - sx) >= 4 || std::abs(gy - sy) >= 4);
      // The key lies on the route, five cells or more from the start on both axes.
      ASSERT_GE(game::CellAt(kx, ky).CellStep, 1);
      ASSERT_GE(std::abs(kx - sx), 5);
      ASSERT_GE(std::abs(ky - sy), 5);
      ASSERT_EQ(plr.KeyState, 1);
    }
    // Every screen shape still gets levels.
    EXPECT_GT(ready, 0);
  }
}
