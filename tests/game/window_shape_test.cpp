// window_shape_test.cpp: on every window shape from 4 : 1 to 1 : 4 the whole play area of a
// level lies on the virtual screen, and the shapes the virtual screen always handled keep
// exactly the size they had.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "game_harness.h"

using namespace harness;
using game::world;

namespace {

struct Shape {
  const char* name;
  int w, h;     // window in device pixels
  int vw, vh;   // the virtual screen it gives
};

// Sizes the virtual screen as the render of a window of this size does.
void SizeFor(Harness& h, const Shape& s) {
  h.host->SetDeviceSize(s.w, s.h);
  app::ValidateDeviceWindow(false);
  zolt::RenderWorld(0);
}

TEST(WindowShape, EveryCellALevelCanUseLiesOnTheScreen) {
  Harness& h = Harness::Get();
  const Shape shapes[] = {
      {"4:1", 2000, 500, 1282, 320},   {"32:9", 1920, 540, 1139, 320},
      {"16:9", 1280, 720, 800, 450},   {"4:3", 1024, 768, 800, 600},
      {"640x480", 640, 480, 800, 600}, {"1:1", 900, 900, 800, 800},
      {"9:16", 720, 1280, 450, 800},   {"1:4", 500, 2000, 352, 1410},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    ResetToPlay();
    SizeFor(h, s);
    EXPECT_EQ(zolt::jscrw, s.vw);
    EXPECT_EQ(zolt::jscrh, s.vh);

    world.plr.LevelSeed = 4242;
    int ready = 0;
    for (int call = 0; call < 400 && ready < 3; ++call) {
      world.plr.PlrLevel = 2;
      h.game->NewLevel();
      if (!h.game->LevelReady) continue;
      ++ready;
      const game::Player& plr = world.plr;
      const game::GridPlacement at = game::PlaceGrid(zolt::jscrw, zolt::jscrh);
      const int lastX = static_cast<int>(plr.GridW);
      const int lastY = static_cast<int>(plr.GridH);
      // Cells 0..lastX x 0..lastY are the ones generation may fill. Every one is centred on
      // the screen; columns and the top row lie wholly on it (the bottom row may show only its
      // upper half, as on the shapes the screen always had, e.g. 16 : 9).
      const float half = plr.CellSize / 2;
      EXPECT_GE(at.offX - half, 0);
      EXPECT_LE(at.offX + plr.CellSize * lastX + half, zolt::jscrw);
      EXPECT_GE(at.offY - half, 0);
      EXPECT_LE(at.offY + plr.CellSize * lastY, zolt::jscrh);
      // And the level really is on those cells.
      for (int y = 0; y < game::kGridRows; ++y) {
        for (int x = 0; x < game::kGridCols; ++x) {
          if (world.grid[y][x].CellType != game::kVoid) {
            EXPECT_TRUE(x <= lastX && y <= lastY) << x << "," << y;
          }
        }
      }
    }
    EXPECT_EQ(ready, 3);
  }
  // Back to the screen the other tests of this program expect.
  SizeFor(h, shapes[3]);
}

}  // namespace
