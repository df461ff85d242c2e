// world.h: Gorbulin's world model: the grid of cells, the player record with the key and the
// enemies, the report of the last level generation, and where the grid lies on the screen.
#pragma once

#include <array>

namespace game {

// Directions everywhere in the game: 1 up (y - 1), 2 right (x + 1), 3 down (y + 1), 4 left.
enum Direction : int { kUp = 1, kRight = 2, kDown = 3, kLeft = 4 };

// Turning from direction d with turn value t: t = 0 or 2 clockwise, t = 1 counter-clockwise.
inline int Turn(int dir, int turn) { return (dir + 2 * turn) % 4 + 1; }

// The cell one step from (x, y) in direction dir.
inline void StepCell(int dir, int& x, int& y) {
  switch (dir) {
    case kUp: --y; break;
    case kRight: ++x; break;
    case kDown: ++y; break;
    case kLeft: --x; break;
    default: break;
  }
}

enum CellKind : int { kVoid = 0, kFloor = 1, kWall = 2, kGoal = 3 };

struct Cell {
  int CellType = kVoid;  // void (the blob falls), floor, wall or goal
  int CellDir = 0;       // direction in which the generator's walker last left the cell
  int CellStep = 0;      // walker step of its last visit; >= 1 marks the route
  int CellTurn = 0;      // 1 where the walker switched its turning sense
};

// --- Grid extent ---
// GridW and GridH (in cells, not rounded) come from the virtual screen: (jscrw - 64) / 24 and
// (jscrh - 32) / 24. They are held within these limits so that every screen gets a level that
// can be generated and fits the grid: below about ten cells the key can never lie five cells
// from the start on both axes, and a screen much larger than 800 virtual pixels would outgrow
// the grid. The limits leave every virtual screen of at least 352 x 320 alone (windows up to
// 2.5 : 1 landscape or 2.27 : 1 portrait), and the game never lets the virtual screen get
// smaller (kMinScreenW, kMinScreenH below); a screen set smaller still gets a level of twelve
// cells, which then reaches past its edge.
inline constexpr float kCellPixels = 24;
inline constexpr float kMinGridExtent = 12;
inline constexpr float kMaxGridExtent = 40;
// The smallest virtual screen whose grid keeps its extents unclamped. The game asks the kit
// for at least this much (ZOLT_MinScreenW/H), so on windows beyond those shapes (up to 4 : 1
// and beyond) the virtual screen grows along the longer side instead, and every cell a level
// can use stays on the screen.
inline constexpr int kMinScreenW = 64 + static_cast<int>(kMinGridExtent * kCellPixels);  // 352
inline constexpr int kMinScreenH = 32 + static_cast<int>(kMinGridExtent * kCellPixels);  // 320
// The game reads columns 0 .. floor(GridW) + 1 and rows 0 .. floor(GridH) + 1.
inline constexpr int kGridCols = static_cast<int>(kMaxGridExtent) + 2;
inline constexpr int kGridRows = static_cast<int>(kMaxGridExtent) + 2;

// GridW for a virtual screen width (margin 64) or GridH for a height (margin 32), clamped.
float GridExtent(int screenPixels, int margin);

struct Enemy {
  float EnemyActive = 0;  // 1 if the enemy takes part in this level
  float EnemyX = 0;       // centre of the orbit: a wall cell
  float EnemyY = 0;
  float EnemyRadius = 0;  // virtual pixels, 72..140
  float EnemyAngle = 0;   // degrees on the orbit; 0 is straight above the centre
  float EnemySpin = 0;    // degrees per update, 1.5 < |spin| < 2.5
};

struct Player {
  float PlrX = 0, PlrY = 0;          // the blob's cell
  float PlrOffX = 0, PlrOffY = 0;    // progress of the current roll, in cells, -1..1
  float PlrStartDir = 0;             // generator: first direction of the walker
  float PlrStartTurn = 0;            // generator: initial turn value of the walker
  float PlrScreenX = 0, PlrScreenY = 0;  // where the blob was drawn last, virtual pixels
  float PlrMove = 0;                 // roll direction, 0 while standing
  float PlrScore = 0;
  float PlrLives = 0;                // shown by the score strip; this game never sets it
  float PlrWinTicks = 0;             // +1 in each of the last 50 updates of a celebration
  float PlrScoreShown = 0;           // score as displayed, easing toward PlrScore
  float PlrWinTimer = 0;             // updates since the open goal was reached, 0 while playing
  float PlrDeathTimer = 0;           // updates since a fall or catch, 0 while alive
  float PlrTime = 0;                 // updates left in the level
  float GridW = 0, GridH = 0;        // grid extent in cells, not rounded
  float CellSize = 0;                // virtual pixels per cell (24)
  float KeyX = -1, KeyY = -1;        // the key's cell, -1 when none
  float KeyState = 0;                // 0 unreachable, 1 lying in the level, 2 collected
  std::array<Enemy, 10> enemies{};
  float PlrLevel = 0;                // levels generated successfully in this game
  float PlrStarted = 0;              // 1 from the blob's first roll in a level
  float LevelSeed = 0;               // seed of the current level
  float TileTheme = 0;               // tile set 0..7
};

// How one attempt of a level generation ended, as a letter for tools and tests. An attempt
// that fails several ways is named by the first of them in this order.
enum class AttemptVerdict : char {
  kNone = ' ',
  kWalk = 'w',        // the walk ended where no goal may go
  kKey = 'k',         // no route cell far enough from the start took the key
  kCheckRun = 'c',    // the check run missed the goal or the key
  kTooNear = 'n',     // the goal lies within three cells of the start on both axes
  kUnwinnable = 'u',  // all of the above held, but no list of rolls wins the level
  kReady = 'R',
};
inline constexpr int kMaxAttempts = 11;

// What the last call of MyGame::NewLevel did, for tools and tests.
struct GenerationReport {
  int seed = 0;       // the seed the generator was restarted from
  int attempts = 0;   // attempts made, 1..11
  bool ready = false; // the level was generated successfully
  int goalX = -1;     // the goal cell (where the last check run ended); -1 when not ready
  int goalY = -1;
  std::array<AttemptVerdict, kMaxAttempts> verdicts{};  // one per attempt made, in order
};

// The world of the running game (process-wide, cleared in place).
struct World {
  std::array<std::array<Cell, kGridCols>, kGridRows> grid{};  // grid[y][x]
  Player plr;
  GenerationReport generation;
};
extern World world;

inline bool InsideGrid(int x, int y) { return x >= 0 && y >= 0 && x < kGridCols && y < kGridRows; }

// The cell at (x, y); positions outside the grid read as void and writes to them are
// discarded.
inline Cell& CellAt(int x, int y) {
  static Cell outside;
  if (!InsideGrid(x, y)) {
    outside = Cell{};
    return outside;
  }
  return world.grid[y][x];
}
// The cell type at (x, y), void outside the grid.
inline int CellTypeAt(int x, int y) { return InsideGrid(x, y) ? world.grid[y][x].CellType : kVoid; }
// The LevelSeed to hold before MyGame::NewLevel so that the level it makes uses `seed`
// (0 .. 12345677): NewLevel first moves on by one step of the seed chain.
float LevelSeedBefore(int seed);

// Clears every cell and the player record (game start and creation).
void ClearWorld();

// Where the grid lies on a virtual screen of the given size: cell (x, y) is centred at
// (offX + CellSize * x, offY + CellSize * y), in virtual pixels. Uses the stored extents, so a
// level keeps its size when the window changes shape.
struct GridPlacement {
  float offX = 0;
  float offY = 0;
};
GridPlacement PlaceGrid(int screenW, int screenH);

}  // namespace game
