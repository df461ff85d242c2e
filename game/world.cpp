// world.cpp: SKELETON - replaced by the level generation implementation.
#include "game/world.h"

namespace game {
World world;
Cell& CellAt(int x, int y) {
  static Cell outside;
  if (x < 0 || y < 0 || x >= kGridCols || y >= kGridRows) { outside = Cell{}; return outside; }
  return world.grid[y][x];
}
void ClearWorld() { world = World{}; }
}  // namespace game
