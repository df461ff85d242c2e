// level.cpp: level generation. A random walker lays out the route, placing a wall wherever a
// rolling blob must stop and turn; floor and walls grow around the route; the key goes on the
// route; a check run replays the route to see that it reaches the goal over the key, and a
// search over the rolls a blob can really make proves that the level can be won; then the
// enemies are placed around walls. Every decision is one draw of the kit's generator restarted
// from the level seed, so the order of the draws below decides which level a seed gives.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "game/my_game.h"
#include "game/solver.h"
#include "game/world.h"
#include "kit/frame.h"
#include "kit/modes.h"
#include "kit/random.h"
#include "kit/sound.h"

namespace {

using game::CellAt;
using game::CellTypeAt;
using game::world;

constexpr int kKeyTries = 1000;
constexpr int kCheckRunSteps = 501;
constexpr int kFirstStepBudget = 32;
constexpr int kLongestStepBudget = 151;
constexpr int kGrowthPasses = 4;
constexpr float kLevelSeedStep = 1735;
constexpr float kLevelSeedModulus = 12345678;
constexpr float kLevelTime = 3659;  // updates: 61 seconds less one update

// The products below are taken in double with the single-precision constants as they are, so
// that a seed gives the same level on every build.
double Draw() { return zolt::NextRandom(); }
// floor(r * scale + add); scale and add are never negative, so truncation is the floor.
int FloorDraw(double scale, double add = 0) { return static_cast<int>(Draw() * scale + add); }

// A straight run of 4, 6 or 8 cells.
int RunLength() { return 2 * FloorDraw(2.99f, 2); }

// The extents of one generation: W and H as stored, and the last column and row written.
struct Extent {
  float W = 0;
  float H = 0;
  int lastX = 0;
  int lastY = 0;
};

struct Attempt {
  game::AttemptVerdict verdict = game::AttemptVerdict::kNone;
  int goalX = -1;  // where the check run ended
  int goalY = -1;
};

// Rows 0..lastY whole, which is quicker than stopping at lastX: the cells beyond it are void.
void ClearCells(int lastY) {
  for (int y = 0; y <= lastY; ++y) world.grid[y].fill(game::Cell{});
}

// Cells outside 0..lastX x 0..lastY are never written by a generation, but an earlier level
// made for a larger screen may have left cells there that play and the key draw would read.
void ClearBeyond(int lastX, int lastY) {
  for (int y = 0; y < game::kGridRows; ++y)
    for (int x = 0; x < game::kGridCols; ++x)
      if (x > lastX || y > lastY) world.grid[y][x] = game::Cell{};
}

// The cells a walk gave a type (a cell may be listed more than once). Every other cell of the
// attempt is still void when the walk ends, so growth and the key need look at these only.
struct Marked {
  std::array<std::array<uint8_t, 2>, 4 * kLongestStepBudget> cells{};  // (x, y)
  int count = 0;
  void Add(int x, int y) {
    if (game::InsideGrid(x, y) && count < static_cast<int>(cells.size())) {
      cells[count++] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
    }
  }
};

// Walks from (sx, sy), marking the route and placing walls at the turns. Returns false when
// the walk ends where no goal may go.
bool Walk(int sx, int sy, int dir, int turn, int count, const Extent& e, Marked& marked) {
  int cx = sx, cy = sy;
  int k = 1, kPrev = 1;
  int maxSteps = kFirstStepBudget;
  int flag = 0;  // 0 running free, 1 stopped by the border or a wall, 2 a wall lies ahead
  int here = CellTypeAt(cx, cy);
  do {
    kPrev = k;
    bool moved = false;
    if (here != game::kWall) {
      game::Cell& cell = CellAt(cx, cy);
      marked.Add(cx, cy);
      cell.CellDir = dir;
      cell.CellType = game::kFloor;
      // Each revisit of the route lengthens the walk by two steps.
      if (cell.CellStep > 0 && maxSteps <= kLongestStepBudget - 2) maxSteps += 2;
      cell.CellStep = k;
      game::StepCell(dir, cx, cy);
      moved = true;
    }
    // The walker keeps off column 0, row 0 and the last column and row, so that the walls it
    // places ahead of itself stay inside the grid.
    if (cx <= 0) {
      cx = 1;
      count = 0;
      flag = 1;
    } else {
      flag = moved ? 0 : 1;
    }
    if (cy <= 0) {
      cy = 1;
      count = 0;
      flag = 1;
    }
    if (static_cast<float>(cx) > e.W - 1) {
      cx = static_cast<int>(e.W - 1);
      count = 0;
      flag = 1;
    }
    if (static_cast<float>(cy) > e.H - 1) {
      cy = static_cast<int>(e.H - 1);
      count = 0;
      flag = 1;
    }

    int nx = cx, ny = cy;
    game::StepCell(dir, nx, ny);
    const int ahead = CellTypeAt(nx, ny);
    if (ahead > game::kVoid && (count < 0 || flag == 1)) {
      ++count;
      flag = 0;
    }
    if (ahead == game::kWall) flag = 2;
    --count;

    if (flag > 1 || count <= 0) {
      // The run ends: a wall ahead makes a rolling blob stop here, then the walker turns.
      if (flag != 2) {
        CellAt(nx, ny).CellType = game::kWall;
        marked.Add(nx, ny);
      }
      dir = game::Turn(dir, turn);
      count = RunLength();
    }
    if (flag == 0 && Draw() * 10 < 2) {
      turn = (turn + 1) & 1;
      CellAt(cx, cy).CellTurn = 1;
    }
    game::Cell& current = CellAt(cx, cy);
    if (current.CellType == game::kVoid) {
      current.CellType = game::kFloor;
      marked.Add(cx, cy);
    }
    here = current.CellType;
    ++k;
  } while (kPrev <= maxSteps);

  // The goal goes where the walk ended, unless that is a wall, the walk went round in circles
  // (sixteen or more revisits), or the cell was already passed early in the walk.
  game::Cell& last = CellAt(cx, cy);
  if (last.CellType > game::kFloor || kPrev > 64 || (last.CellStep > 0 && last.CellStep < maxSteps / 2)) {
    return false;
  }
  last.CellType = game::kGoal;
  return true;
}

// The growth decisions as thresholds on the 24 bits of a draw, equal to the products they
// stand for: r * 50 < 4 (a wall), and floor(r * 12.99f) <= 6 in double (the cell grows).
constexpr uint32_t kWallBitsBelow = 1342178;  // n * 50 < 4 * 2^24
constexpr uint32_t GrowBitsBelow() {
  uint32_t low = 0, high = 1u << 24;  // the first n whose draw floors to 7 or more
  while (low < high) {
    const uint32_t mid = (low + high) / 2;
    if (static_cast<int>(mid * zolt::kDrawScale * static_cast<double>(12.99f)) <= 6) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}
constexpr uint32_t kGrowBitsBelow = GrowBitsBelow();
static_assert((kWallBitsBelow - 1) * zolt::kDrawScale * 50 < 4 && !(kWallBitsBelow * zolt::kDrawScale * 50 < 4));
static_assert(static_cast<int>((kGrowBitsBelow - 1) * zolt::kDrawScale * static_cast<double>(12.99f)) == 6 &&
              static_cast<int>(kGrowBitsBelow * zolt::kDrawScale * static_cast<double>(12.99f)) == 7);

// The generator advanced k steps in one go: after k steps the state is mul * state + add
// (mod 2^32), so any draw of a column can be reached without taking the draws before it.
struct Jump {
  uint32_t mul = 1;
  uint32_t add = 0;
  constexpr uint32_t From(uint32_t state) const { return state * mul + add; }
};
template <int kSteps>
constexpr std::array<Jump, kSteps + 1> MakeJumps() {
  std::array<Jump, kSteps + 1> jumps{};
  for (int k = 1; k <= kSteps; ++k) {
    jumps[k].mul = zolt::StepSeed(jumps[k - 1].mul) - zolt::StepSeed(0);  // mul * 1664525
    jumps[k].add = zolt::StepSeed(jumps[k - 1].add);
  }
  return jumps;
}
// A column of growth takes one draw per cell and a second for some: at most two per row.
constexpr auto kColumnJumps = MakeJumps<2 * game::kGridRows>();
static_assert(kColumnJumps[2].From(77) == zolt::StepSeed(zolt::StepSeed(77)));

// Grows floor and walls around the route in four passes over the cells, x outer and y inner.
// Every cell takes a draw (a wall eight times in a hundred, else floor); an empty cell next to
// floor takes a second draw and with a chance of seven in thirteen becomes what the first
// drew. Changes count at once for the cells that follow.
//
// This is the bulk of a generation, so each column is held as two bit masks over its rows
// (floor, void), with void columns on both sides: the column and row beyond lastX and lastY
// are void too (no generation writes them), so a neighbour outside the extents never counts
// as floor. Only the empty cells next to floor matter; each is found from the masks, and its
// two draws are reached by jumping the generator over the cells before it (each of which took
// one draw, and one more if it qualified). Within a column a cell that grows into floor makes
// the empty cell below it qualify too, and that cell comes later in the same column.
void Grow(const Extent& e, const Marked& marked) {
  using Mask = uint64_t;
  static_assert(game::kGridRows <= 64);
  std::array<Mask, game::kGridCols + 2> floor{};  // column x at index x + 1
  std::array<Mask, game::kGridCols + 2> empty{};
  const Mask allRows = (Mask{1} << (e.lastY + 1)) - 1;
  for (int x = 0; x <= e.lastX; ++x) empty[x + 1] = allRows;
  for (int i = 0; i < marked.count; ++i) {
    const int x = marked.cells[i][0], y = marked.cells[i][1];
    if (x > e.lastX || y > e.lastY) continue;
    const int type = world.grid[y][x].CellType;
    const Mask bit = Mask{1} << y;
    if (type == game::kFloor) floor[x + 1] |= bit;
    if (type != game::kVoid) empty[x + 1] &= ~bit;
  }
  const std::array<Mask, game::kGridCols + 2> emptyBefore = empty;

  uint32_t state = zolt::Seed;
  const int rows = e.lastY + 1;
  for (int pass = 0; pass < kGrowthPasses; ++pass) {
    for (int x = 1; x <= e.lastX + 1; ++x) {
      Mask& column = floor[x];
      Mask& open = empty[x];
      // Left is this pass's column, right and below are as the pass found them.
      Mask pending = open & (floor[x - 1] | floor[x + 1] | (column << 1) | (column >> 1));
      int taken = 0;  // second draws taken so far in this column
      while (pending != 0) {
        const int y = std::countr_zero(pending);
        pending &= pending - 1;
        const uint32_t first = kColumnJumps[y + taken + 1].From(state);
        const uint32_t second = zolt::StepSeed(first);
        ++taken;
        if (zolt::DrawBits(second) >= kGrowBitsBelow) continue;
        const Mask bit = Mask{1} << y;
        open &= ~bit;
        if (zolt::DrawBits(first) < kWallBitsBelow) continue;  // a wall
        column |= bit;
        pending |= (bit << 1) & open;  // the empty cell below now touches floor
      }
      state = kColumnJumps[rows + taken].From(state);
    }
  }
  zolt::Seed = state;

  for (int x = 0; x <= e.lastX; ++x) {
    for (Mask grown = emptyBefore[x + 1] & ~empty[x + 1]; grown != 0; grown &= grown - 1) {
      const int y = std::countr_zero(grown);
      world.grid[y][x].CellType = (floor[x + 1] >> y) & 1 ? game::kFloor : game::kWall;
    }
  }
}

constexpr Jump JumpOf(int steps) {
  Jump jump;
  for (int k = 0; k < steps; ++k) {
    jump.mul = zolt::StepSeed(jump.mul) - zolt::StepSeed(0);
    jump.add = zolt::StepSeed(jump.add);
  }
  return jump;
}
// The draws of every key try but the last, taken at once when no cell can take the key.
constexpr Jump kKeyTriesButLast = JumpOf(2 * (kKeyTries - 1));

// Puts the key on the route at least five cells from the start on both axes. Returns false
// when a thousand tries found no such cell; the key then lies on the last cell tried. Each try
// takes two draws; the cells that can take the key are known before the first, and when there
// are none the generator goes straight to the last try.
bool PlaceKey(int sx, int sy, const Extent& e, const Marked& marked) {
  game::Player& plr = world.plr;
  const float rangeX = e.W + 0.99f;  // rounded to single precision before the product
  const float rangeY = e.H + 0.99f;
  std::array<uint64_t, game::kGridCols> takes{};  // per column, a bit per row
  bool any = false;
  for (int i = 0; i < marked.count; ++i) {
    const int x = marked.cells[i][0], y = marked.cells[i][1];
    if (world.grid[y][x].CellStep >= 1 && std::abs(x - sx) >= 5 && std::abs(y - sy) >= 5) {
      takes[x] |= uint64_t{1} << y;
      any = true;
    }
  }
  // Draws never reach beyond column floor(W + 0.99) or row floor(H + 0.99), inside the grid.
  static_assert(game::kMaxGridExtent + 1 < game::kGridCols && game::kMaxGridExtent + 1 < 64);

  bool placed = false;
  int kx = 0, ky = 0;
  int attempt = 1;
  if (!any) {
    zolt::Seed = kKeyTriesButLast.From(zolt::Seed);
    attempt = kKeyTries;
  }
  for (; attempt <= kKeyTries; ++attempt) {
    kx = FloorDraw(rangeX);
    ky = FloorDraw(rangeY);
    if (attempt < kKeyTries && ((takes[kx] >> ky) & 1) != 0) {
      placed = true;
      break;
    }
  }
  // Rejected tries leave no key column; the last try (or the accepted one) sets both.
  plr.KeyX = static_cast<float>(kx);
  plr.KeyY = static_cast<float>(ky);
  plr.KeyState = 0;
  return placed;
}

// Replays the route from the start, turning wherever a wall touches the runner and flipping
// the turning sense at the walker's marks. Sets KeyState 1 when it passes the key; returns
// true when it ends on the goal, with (x, y) its last cell.
bool CheckRun(int sx, int sy, const Extent& e, int& x, int& y) {
  game::Player& plr = world.plr;
  x = sx;
  y = sy;
  int dir = static_cast<int>(plr.PlrStartDir);
  int turn = static_cast<int>(plr.PlrStartTurn);
  for (int step = 0; step < kCheckRunSteps; ++step) {
    game::StepCell(dir, x, y);
    const auto fx = static_cast<float>(x);
    const auto fy = static_cast<float>(y);
    const bool insideX = x >= 1 && fx <= e.W;
    const bool insideY = y >= 1 && fy <= e.H;
    if (insideX && insideY) {
      game::Cell& cell = world.grid[y][x];
      if (cell.CellTurn == 1) {
        cell.CellTurn = 0;
        turn = (turn + 1) % 2;
      }
    }
    const bool blocked = (insideY && x >= 1 && CellTypeAt(x - 1, y) == game::kWall) ||
                         (insideY && fx < e.W && CellTypeAt(x + 1, y) == game::kWall) ||
                         (y >= 1 && insideX && CellTypeAt(x, y - 1) == game::kWall) ||
                         (fy < e.H && insideX && CellTypeAt(x, y + 1) == game::kWall);
    if (x < 0) x = 0;
    if (fx > e.W) x = e.lastX;
    if (y < 0) y = 0;
    if (fy > e.H) y = e.lastY;
    if (blocked) dir = game::Turn(dir, turn);
    if (static_cast<float>(x) == plr.KeyX && static_cast<float>(y) == plr.KeyY) plr.KeyState = 1;
    const int kind = world.grid[y][x].CellType;
    if (kind == game::kGoal) return true;
    if (kind == game::kVoid) return false;
  }
  return false;
}

Attempt RunAttempt(const Extent& e, int& levelReady) {
  game::Player& plr = world.plr;
  ClearCells(e.lastY);

  const int sx = zolt::Rand(4, e.W - 4);
  const int sy = zolt::Rand(4, e.H - 4);
  plr.PlrX = static_cast<float>(sx);
  plr.PlrY = static_cast<float>(sy);
  Draw();  // drawn and not used; kept so that seeds give the levels they always gave
  const int dir = FloorDraw(3.99f, 1);
  const int turn = zolt::Rand(0, 1) == 1 ? 2 : 0;
  plr.PlrStartDir = static_cast<float>(dir);
  plr.PlrStartTurn = static_cast<float>(turn);
  const int count = RunLength();

  Marked marked;
  const bool walked = Walk(sx, sy, dir, turn, count, e, marked);
  Grow(e, marked);
  const bool keyPlaced = PlaceKey(sx, sy, e, marked);

  levelReady = 0;
  Attempt result;
  int x = sx, y = sy;
  if (CheckRun(sx, sy, e, x, y)) levelReady = 1;
  result.goalX = x;
  result.goalY = y;
  // The goal must lie at least four cells from the start on one axis.
  const bool farEnough = std::abs(x - sx) >= 4 || std::abs(y - sy) >= 4;
  using game::AttemptVerdict;
  if (!walked) {
    result.verdict = AttemptVerdict::kWalk;
  } else if (!keyPlaced) {
    result.verdict = AttemptVerdict::kKey;
  } else if (levelReady != 1 || plr.KeyState != 1) {
    result.verdict = AttemptVerdict::kCheckRun;
  } else if (!farEnough) {
    result.verdict = AttemptVerdict::kTooNear;
  } else if (!game::LevelIsWinnable()) {
    // The check run turns wherever a wall touches it, which a rolling blob does not: a level
    // it accepts may still be impossible to win. The search draws no random numbers, so the
    // next attempt follows exactly as it would have.
    result.verdict = AttemptVerdict::kUnwinnable;
  } else {
    result.verdict = AttemptVerdict::kReady;
  }
  if (result.verdict != AttemptVerdict::kReady) levelReady = 0;
  return result;
}

int ActiveEnemies(int level, int gameType) {
  int count = 0;
  switch (gameType) {
    case 1: count = std::min(level - 2, 3); break;
    case 2: count = std::min(level - 1, 5); break;
    case 3: count = std::min(2 * level, 7); break;
    default: break;
  }
  return count;
}

// Places all ten enemy records (inactive ones too, which keeps the draws of a seed the same
// whatever the difficulty) around wall cells.
void PlaceEnemies(const Extent& e) {
  game::Player& plr = world.plr;
  const int active = ActiveEnemies(static_cast<int>(plr.PlrLevel), zolt::ZOLT_GameType);
  const float rangeX = e.W + 0.99f;
  const float rangeY = e.H + 0.99f;
  // Every walk places a wall at its first turn, so a wall is found; the bound only guards
  // against a hang should that ever change.
  constexpr int kWallTries = 1 << 20;
  for (int k = 0; k < static_cast<int>(plr.enemies.size()); ++k) {
    game::Enemy& enemy = plr.enemies[k];
    enemy.EnemyActive = k < active ? 1 : 0;
    int ex = 0, ey = 0;
    bool found = false;
    for (int tries = 0; tries < kWallTries && !found; ++tries) {
      ex = FloorDraw(rangeX);
      ey = FloorDraw(rangeY);
      found = CellTypeAt(ex, ey) == game::kWall;
    }
    if (!found) enemy.EnemyActive = 0;
    enemy.EnemyX = static_cast<float>(ex);
    enemy.EnemyY = static_cast<float>(ey);
    enemy.EnemyRadius = static_cast<float>(FloorDraw(68.99f, 72));
    enemy.EnemyAngle = static_cast<float>(zolt::Rand(0, 360));
    double spin = 0;
    do {
      spin = Draw() * 5 - 2.5;
    } while (std::fabs(spin) <= 1.5);
    enemy.EnemySpin = static_cast<float>(spin);
  }
}

}  // namespace

float game::LevelSeedBefore(int seed) {
  // In integers: the sum can pass 2^24, beyond which a float no longer holds every integer.
  const int step = static_cast<int>(kLevelSeedStep);
  const int modulus = static_cast<int>(kLevelSeedModulus);
  return static_cast<float>(((seed % modulus - step) % modulus + modulus) % modulus);
}

int MyGame::NewLevel() {
  game::Player& plr = world.plr;
  LevelReady = 1;
  plr.PlrWinTimer = 0;
  plr.PlrDeathTimer = 0;
  plr.PlrStarted = 0;

  // The tile set is drawn before the restart, so it does not follow from the seed.
  plr.TileTheme = static_cast<float>(zolt::Rand(0, 7));

  plr.LevelSeed = std::fmod(plr.LevelSeed + kLevelSeedStep, kLevelSeedModulus);
  const int seed = static_cast<int>(plr.LevelSeed);
  zolt::Reseed(seed);

  plr.CellSize = game::kCellPixels;
  plr.PlrTime = kLevelTime;
  plr.KeyX = -1;
  plr.KeyY = -1;
  plr.KeyState = 0;

  Extent e;
  e.W = plr.GridW = game::GridExtent(zolt::jscrw, 64);
  e.H = plr.GridH = game::GridExtent(zolt::jscrh, 32);
  e.lastX = static_cast<int>(e.W);
  e.lastY = static_cast<int>(e.H);
  ClearBeyond(e.lastX, e.lastY);

  game::GenerationReport& report = world.generation;
  report.verdicts.fill(game::AttemptVerdict::kNone);
  Attempt attempt;
  int attempts = 0;
  while (attempts < game::kMaxAttempts) {
    attempt = RunAttempt(e, LevelReady);
    report.verdicts[attempts++] = attempt.verdict;
    if (attempt.verdict == game::AttemptVerdict::kReady) break;
  }

  plr.PlrOffX = 0;
  plr.PlrOffY = 0;
  plr.PlrStartDir = static_cast<float>(zolt::Rand(0, 3));  // drawn and not used
  plr.PlrStartTurn = 0;
  if (LevelReady == 1) plr.PlrLevel += 1;

  PlaceEnemies(e);
  // Two more draws that nothing uses; they keep the generator where later users expect it.
  zolt::Rand(0, 3);
  zolt::Rnd(360);

  report.seed = seed;
  report.attempts = attempts;
  report.ready = LevelReady == 1;
  report.goalX = report.ready ? attempt.goalX : -1;
  report.goalY = report.ready ? attempt.goalY : -1;

  if (LevelReady == 1) zolt::PlayTune(u"raddish", 1);
  return 0;
}

int MyGame::isSolid(int x, int y) {
  const game::Player& plr = world.plr;
  const auto fx = static_cast<float>(x);
  const auto fy = static_cast<float>(y);
  if (x < 0 || y < 0 || fx >= plr.GridW + 1 || fy >= plr.GridH + 1) return 0;
  return CellTypeAt(x, y);
}
