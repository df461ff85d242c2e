// world.cpp: the grid and player record of the running game and their bounds-checked access.
#include "game/world.h"

#include <algorithm>

namespace game {

World world;

float GridExtent(int screenPixels, int margin) {
  // Limiting the screen first keeps the int to float conversion exact.
  const int pixels = std::clamp(screenPixels, 0, 1 << 16);
  const float extent = static_cast<float>(pixels - margin) / kCellPixels;
  return std::clamp(extent, kMinGridExtent, kMaxGridExtent);
}

void ClearWorld() {
  for (auto& row : world.grid) row.fill(Cell{});
  world.plr = Player{};
  world.generation = GenerationReport{};
}

GridPlacement PlaceGrid(int screenW, int screenH) {
  const Player& plr = world.plr;
  GridPlacement placement;
  placement.offX = static_cast<float>(screenW / 2) - plr.CellSize * plr.GridW * 0.5f + plr.CellSize * 0.5f;
  placement.offY = static_cast<float>(screenH) - plr.CellSize * plr.GridH;
  return placement;
}

}  // namespace game
