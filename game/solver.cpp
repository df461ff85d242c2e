// solver.cpp: the shortest winning list of rolls on a level's static grid, by breadth-first
// search over states of cell and key. Its rules follow play's update: walls are what isSolid
// reports as 2, falls are what play's tile pass and off-grid test catch.
#include "game/solver.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "game/world.h"

namespace game {
namespace {

constexpr int kStates = kGridCols * kGridRows * 2;  // every cell, without and with the key
constexpr int16_t kUnseen = -1;
constexpr int16_t kRoot = -2;

// The level as the search sees it; the extents are the stored floats, compared as play does.
struct Level {
  float gridW = 0, gridH = 0;
  int keyX = -1, keyY = -1;
  bool keyLies = false;  // the key can still be collected
};

// A wall stops the blob: isSolid's bounds, then the cell type.
bool Blocks(const Level& l, int x, int y) {
  if (x < 0 || y < 0 || static_cast<float>(x) >= l.gridW + 1 || static_cast<float>(y) >= l.gridH + 1) return false;
  return CellTypeAt(x, y) == kWall;
}

// The blob falls on a void cell and anywhere off the grid (play's tile pass covers rows up to
// GridH + 1, its off-grid test everything beyond).
bool Falls(const Level& l, int x, int y) {
  if (x < 0 || y < 0 || static_cast<float>(x) > l.gridW || static_cast<float>(y) > l.gridH + 1) return true;
  return CellTypeAt(x, y) == kVoid;
}

int StateOf(int x, int y, int key) { return (y * kGridCols + x) * 2 + key; }

enum class RollEnd { kNone, kFell, kWon, kStopped };

// One roll from (x, y) in direction dir; on kStopped, (x, y) and key hold where it ended.
RollEnd Roll(const Level& l, int dir, int& x, int& y, int& key) {
  int nx = x, ny = y;
  StepCell(dir, nx, ny);
  if (Blocks(l, nx, ny)) return RollEnd::kNone;  // play refuses the press
  for (;;) {
    x = nx;
    y = ny;
    if (Falls(l, x, y)) return RollEnd::kFell;
    if (l.keyLies && x == l.keyX && y == l.keyY) key = 1;
    if (key == 1 && CellTypeAt(x, y) == kGoal) return RollEnd::kWon;
    StepCell(dir, nx, ny);
    if (Blocks(l, nx, ny)) return RollEnd::kStopped;
  }
}

// Runs the search; with `rolls` set, fills it with the shortest winning list.
bool Search(std::vector<int>* rolls) {
  const Player& plr = world.plr;
  Level l;
  l.gridW = plr.GridW;
  l.gridH = plr.GridH;
  l.keyX = static_cast<int>(plr.KeyX);
  l.keyY = static_cast<int>(plr.KeyY);
  l.keyLies = plr.KeyState == 1;
  const int sx = static_cast<int>(plr.PlrX);
  const int sy = static_cast<int>(plr.PlrY);
  const int startKey = plr.KeyState == 2 ? 1 : 0;
  if (Falls(l, sx, sy) || !InsideGrid(sx, sy)) return false;

  // Every state the blob can stand in lies inside the grid, so the tables cover them all.
  std::array<int16_t, kStates> parent;
  std::array<uint8_t, kStates> via{};  // the roll that reached the state
  std::array<int16_t, kStates> queue;
  parent.fill(kUnseen);
  int head = 0, tail = 0;
  const int start = StateOf(sx, sy, startKey);
  parent[start] = kRoot;
  queue[tail++] = static_cast<int16_t>(start);

  while (head < tail) {
    const int state = queue[head++];
    const int cell = state / 2;
    for (int dir = kUp; dir <= kLeft; ++dir) {
      int x = cell % kGridCols, y = cell / kGridCols, key = state % 2;
      const RollEnd end = Roll(l, dir, x, y, key);
      if (end == RollEnd::kWon) {
        if (rolls != nullptr) {
          rolls->assign(1, dir);
          for (int s = state; parent[s] != kRoot; s = parent[s]) rolls->push_back(via[s]);
          std::reverse(rolls->begin(), rolls->end());
        }
        return true;
      }
      if (end != RollEnd::kStopped) continue;
      const int next = StateOf(x, y, key);
      if (parent[next] != kUnseen) continue;
      parent[next] = static_cast<int16_t>(state);
      via[next] = static_cast<uint8_t>(dir);
      queue[tail++] = static_cast<int16_t>(next);
    }
  }
  return false;
}

}  // namespace

Solution SolveLevel() {
  Solution solution;
  solution.won = Search(&solution.rolls);
  return solution;
}

bool LevelIsWinnable() { return Search(nullptr); }

}  // namespace game
