// solver.h: finds the shortest list of rolls that wins the current level, so that the level
// generator can refuse a level no player could win.
#pragma once

#include <vector>

namespace game {

// What the search found on the level as it stands in the world.
struct Solution {
  bool won = false;        // some list of rolls collects the key and reaches the open goal
  std::vector<int> rolls;  // the shortest such list, as directions 1..4; empty when not won
};

// Breadth-first search over the rolls a blob can make from its start cell (PlrX, PlrY), on
// states of cell and key. A roll goes on until the cell ahead is a wall; a void cell or a
// position off the grid ends it as a fall; passing the key cell collects the key; reaching the
// goal with the key collected wins, and a closed goal is rolled over like floor. A direction
// with a wall next to the blob is no roll at all (play refuses it). Enemies and the clock are
// left out. Reads the grid, the start, the key and the extents; changes nothing and draws no
// random numbers.
Solution SolveLevel();

// The same search, stopping at the first win without keeping the rolls.
bool LevelIsWinnable();

}  // namespace game
