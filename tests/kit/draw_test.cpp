// draw_test.cpp: the draw style, the record queue and its limit, image slots, and the replay
// of published records onto a recording graphics device.
#include <cmath>
#include <vector>

#include "kit_support.h"

using namespace zolt;
using kittest::Published;
using kittest::Queued;

namespace {

class DrawTest : public kittest::KitTest {};

TEST_F(DrawTest, StyleCallsClampAndKeepTheirSpecialValues) {
  SetCol(300, -5, 128, -100);  // -100 keeps the alpha
  Alpha(0.25f);
  SetCol(300, -5, 128, -100);
  EXPECT_FLOAT_EQ(ZOLT_DrawStyle[StyleRed], 255);
  EXPECT_FLOAT_EQ(ZOLT_DrawStyle[StyleGreen], 0);
  EXPECT_FLOAT_EQ(ZOLT_DrawStyle[StyleBlue], 128);
  EXPECT_FLOAT_EQ(ZOLT_DrawStyle[StyleAlpha], 0.25f);
  SetCol(10, 10, 10, 2);
  EXPECT_FLOAT_EQ(ZOLT_DrawStyle[StyleAlpha], 1);
  Alpha(-3);
  EXPECT_FLOAT_EQ(ZOLT_DrawStyle[StyleAlpha], 0);

  SetSize(2, 3);
  EXPECT_FLOAT_EQ(ZOLT_DrawStyle[StyleSizeX], 2);
  EXPECT_FLOAT_EQ(ZOLT_DrawStyle[StyleSizeY], 3);
  SetSize(2, -37171);
  EXPECT_FLOAT_EQ(ZOLT_DrawStyle[StyleSizeY], 2);
  SetSize(-4, -37171648);  // only -37171 means "same as x"; sizes are not clamped
  EXPECT_FLOAT_EQ(ZOLT_DrawStyle[StyleSizeX], -4);
  EXPECT_FLOAT_EQ(ZOLT_DrawStyle[StyleSizeY], -37171648);
}

TEST_F(DrawTest, InkPaletteAndColourWheel) {
  struct Case {
    int type;
    float brightness, red, green, blue;
  };
  const Case cases[] = {
      {7, 0.5f, 63.75f, 12.75f, 127.5f},  // purple
      {2, 1, 255, 127.5f, 25.5f},         // orange
      {9, 2, 255, 255, 255},              // white, clamped
      {42, 1, 76.5f, 76.5f, 76.5f},       // unknown: grey
      {0, 1, 76.5f, 76.5f, 76.5f},
  };
  for (const Case& c : cases) {
    Ink(c.type, c.brightness);
    EXPECT_NEAR(ZOLT_DrawStyle[StyleRed], c.red, 1e-3) << c.type;
    EXPECT_NEAR(ZOLT_DrawStyle[StyleGreen], c.green, 1e-3) << c.type;
    EXPECT_NEAR(ZOLT_DrawStyle[StyleBlue], c.blue, 1e-3) << c.type;
  }

  InkRot(0, 1, 1);
  EXPECT_NEAR(ZOLT_DrawStyle[StyleRed], 255, 1e-3);
  EXPECT_NEAR(ZOLT_DrawStyle[StyleGreen], 63.75f, 1e-3);
  EXPECT_NEAR(ZOLT_DrawStyle[StyleBlue], 63.75f, 1e-3);
  InkRot(180, 1, 0.5f);  // red at the bottom of the wheel and darkened: clamped at 0
  EXPECT_FLOAT_EQ(ZOLT_DrawStyle[StyleRed], 0);

  // BGRot writes the target clear colour and the clear alpha, not the drawing colour.
  SetCol(1, 2, 3, 0.5f);
  BGRot(0, 1, 1);
  EXPECT_NEAR(ZOLT_DrawStyle[ClsTargetRed], 255, 1e-3);
  EXPECT_NEAR(ZOLT_DrawStyle[ClsTargetGreen], 63.75f, 1e-3);
  EXPECT_FLOAT_EQ(ZOLT_DrawStyle[ClsAlpha], 1);
  EXPECT_FLOAT_EQ(ZOLT_DrawStyle[StyleRed], 1);
}

TEST_F(DrawTest, RecordsSnapshotTheStyleAndPlaceTheirShapes) {
  SetCol(10, 20, 30, 0.5f);
  SetSize(2, 3);
  SetRot(45);
  Rect(100, 100, 40, 20, 1, 1);
  Oval(100, 100, 40, 20, 2, 0);
  Line(1, 2, 3, 4);
  Triangle(1, 2, 3, 4, 5, 6);
  ASSERT_EQ(Sprtup, 4);

  const float* rect = Queued(0);
  const float style[9] = {0.5f, 10, 20, 30, 2, 3, 45, 0, 0};
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(rect[i], style[i]) << i;
  EXPECT_EQ(rect[Kind], KindRect);
  EXPECT_FLOAT_EQ(rect[P1], 80);
  EXPECT_FLOAT_EQ(rect[P2], 90);
  EXPECT_FLOAT_EQ(rect[P3], 40);
  EXPECT_FLOAT_EQ(rect[P4], 20);

  const float* oval = Queued(1);
  EXPECT_EQ(oval[Kind], KindOval);
  EXPECT_FLOAT_EQ(oval[P1], 60);  // right edge at x
  EXPECT_FLOAT_EQ(oval[P2], 100);  // top edge at y

  EXPECT_EQ(Queued(2)[Kind], KindLine);
  EXPECT_FLOAT_EQ(Queued(2)[P4], 4);
  const float* tri = Queued(3);
  EXPECT_EQ(tri[Kind], KindTriangle);
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(tri[P1 + i], i + 1.0f);
}

TEST_F(DrawTest, DrawImgTakesSlotsOneToNinetyNineAndWrapsTheFrame) {
  ZOLT_ImgD[5] = 4;
  DrawImg(5, 10, 20, 9);
  ASSERT_EQ(Sprtup, 1);
  EXPECT_EQ(Queued(0)[Kind], KindImage);
  EXPECT_EQ(Queued(0)[ImageSlot], 5);
  EXPECT_FLOAT_EQ(Queued(0)[P1], 10);
  EXPECT_FLOAT_EQ(Queued(0)[P2], 20);
  EXPECT_FLOAT_EQ(Queued(0)[P3], 1);

  for (int slot : {0, 100, -1, 149}) DrawImg(slot, 0, 0, 0);
  EXPECT_EQ(Sprtup, 1);

  // A slot nothing was loaded into has no frame count yet: it must not divide by zero.
  DrawImg(6, 0, 0, 3);
  ASSERT_EQ(Sprtup, 2);
  EXPECT_FLOAT_EQ(Queued(1)[P3], 0);
}

TEST_F(DrawTest, QueueHoldsAtMost5001RecordsPerUpdate) {
  for (int i = 0; i < 6000; ++i) Rect(float(i), 0, 1, 1);
  EXPECT_EQ(Sprtup, 5001);
  EXPECT_FLOAT_EQ(Queued(5000)[P1], 5000);
  EXPECT_EQ(Queued(5001)[Kind], 0);  // the 5002nd call was dropped
  SetSkew(1, 1);  // a style call still works, its record is dropped
  EXPECT_EQ(Sprtup, 5001);
  EXPECT_FLOAT_EQ(ZOLT_DrawStyle[StyleSkewX], 1);
}

TEST_F(DrawTest, SkewRecordsOnlyWhenNeeded) {
  ResetDraw();  // nothing queued, no skew: nothing appended
  Rect(0, 0, 1, 1);
  ResetDraw();  // skew 0: nothing appended
  EXPECT_EQ(Sprtup, 1);

  SetSkew(0.5f, -0.25f);
  ASSERT_EQ(Sprtup, 2);
  EXPECT_EQ(Queued(1)[Kind], KindSkew);
  EXPECT_FLOAT_EQ(Queued(1)[StyleSkewX], 0.5f);
  EXPECT_FLOAT_EQ(Queued(1)[StyleSkewY], -0.25f);

  SetCol(1, 1, 1, 0.5f);
  ResetDraw();  // undoes the skew with a record of its own, then restores the defaults
  ASSERT_EQ(Sprtup, 3);
  EXPECT_EQ(Queued(2)[Kind], KindSkew);
  EXPECT_FLOAT_EQ(Queued(2)[StyleSkewX], 0);
  EXPECT_FLOAT_EQ(ZOLT_DrawStyle[StyleAlpha], 1);
  EXPECT_FLOAT_EQ(ZOLT_DrawStyle[StyleRed], 255);

  // With an empty queue the skew is simply cleared.
  Sprtup = 0;
  ZOLT_DrawStyle[StyleSkewX] = 2;
  ResetDraw();
  EXPECT_EQ(Sprtup, 0);
  EXPECT_FLOAT_EQ(ZOLT_DrawStyle[StyleSkewX], 0);
}

TEST_F(DrawTest, ResetDrawLeavesTheClearColour) {
  SetCLSCol(10, 20, 30, 0.5f);
  ZOLT_DrawStyle[ClsRed] = 99;
  ResetDraw();
  EXPECT_FLOAT_EQ(ZOLT_DrawStyle[ClsRed], 99);
  EXPECT_FLOAT_EQ(ZOLT_DrawStyle[ClsTargetBlue], 30);
  EXPECT_FLOAT_EQ(ZOLT_DrawStyle[ClsAlpha], 0.5f);
}

TEST_F(DrawTest, LoadImgPathsAndFailures) {
  ZOLT_GameNum = 527;
  gfx->surfaceW = 128;
  gfx->surfaceH = 32;
  LoadImg(3, S("blob"), 32, 32, 4);
  LoadImg(70, S("icons"), 64, 32, 2);
  ASSERT_EQ(gfx->loadedPaths.size(), 2u);
  EXPECT_EQ(Narrow(gfx->loadedPaths[0]), "kestle://data/527/blob.png");
  EXPECT_EQ(Narrow(gfx->loadedPaths[1]), "kestle://data/common/icons.png");
  EXPECT_EQ(ZOLT_ImgD[3], 4);
  EXPECT_FLOAT_EQ(ZOLT_ImgW[3], 32);
  EXPECT_FLOAT_EQ(ZOLT_ImgH[70], 32);
  ASSERT_NE(ZOLT_Img[3], nullptr);
  EXPECT_EQ(ZOLT_Img[3]->Frames(), 4);
  EXPECT_FLOAT_EQ(ZOLT_Img[3]->handleX, 16);  // centred handle
  EXPECT_FLOAT_EQ(ZOLT_Img[3]->handleY, 16);

  // A picture too small for the frames asked for is left out instead of stopping the game.
  LoadImg(4, S("short"), 32, 32, 5);  // 4 frames fit in 128 x 32, not 5
  EXPECT_EQ(ZOLT_Img[4], nullptr);
  LoadImg(4, S("wide"), 256, 16, 1);
  EXPECT_EQ(ZOLT_Img[4], nullptr);
  LoadImg(4, S("grid"), 64, 16, 4);  // two rows of two
  ASSERT_NE(ZOLT_Img[4], nullptr);
  EXPECT_EQ(ZOLT_Img[4]->Frames(), 4);

  gfx->failLoads = true;
  LoadImg(3, S("missing"), 32, 32, 4);  // a failed load empties the slot
  EXPECT_EQ(ZOLT_Img[3], nullptr);
  EXPECT_EQ(ZOLT_ImgD[3], 4);
  const size_t loads = gfx->loadedPaths.size();
  LoadImg(150, S("x"), 32, 32, 1);  // out of the table: ignored
  LoadImg(-1, S("x"), 32, 32, 1);
  LoadImg(5, S("x"), 0, 32, 1);
  EXPECT_EQ(gfx->loadedPaths.size(), loads);
}

// --- Replay ---

class ReplayTest : public kittest::KitTest {
 protected:
  // Publishes what the test queued and renders one frame at 1600 x 1200 (scale 2).
  void PublishAndRender() {
    SetDeviceSize(1600, 1200);
    std::copy(ZOLT_Draw.begin(), ZOLT_Draw.end(), ZOLT_Buffer.begin());
    Bufferup = Sprtup;
    Sprtup = 0;
    Render();
  }
  // The drawing operations after the clear rectangle.
  std::vector<kittest::DrawOp> Replayed() const {
    if (gfx->ops.empty()) return {};
    return std::vector<kittest::DrawOp>(gfx->ops.begin() + 1, gfx->ops.end());
  }
};

// The kit's reset leaves nothing of what an earlier game drew or loaded: nothing is published
// or queued, records carry the default style, the clear is black and transparent, and an image
// slot loaded before reads as never loaded.
TEST_F(ReplayTest, AResetKitDrawsAsANewOne) {
  gfx->surfaceW = 128;
  gfx->surfaceH = 32;
  LoadImg(5, S("blob"), 32, 32, 4);
  ASSERT_NE(ZOLT_Img[5], nullptr);
  SetCLSCol(10, 20, 30, 0.5f);
  ZOLT_DrawStyle[ClsRed] = 10;
  SetCol(10, 20, 30, 0.5f);
  SetSize(3);
  SetRot(45);
  for (int i = 0; i < 20; ++i) Rect(0, 0, 8, 8, 0, 0);
  Buffer();
  Rect(0, 0, 8, 8, 0, 0);
  ASSERT_EQ(Bufferup, 20);

  zolt::ResetKit();
  EXPECT_EQ(ZOLT_ImgD[5] + ZOLT_ImgW[5] + ZOLT_ImgH[5], 0);
  SetDeviceSize(800, 600);
  Render();
  ASSERT_EQ(gfx->ops.size(), 1u);  // the clear alone
  EXPECT_FLOAT_EQ(gfx->ops[0].r + gfx->ops[0].g + gfx->ops[0].b + gfx->ops[0].alpha, 0);

  Rect(1, 2, 8, 8, 0, 0);
  DrawImg(5, 0, 0, 3);
  ASSERT_EQ(Sprtup, 2);
  const float* rect = Queued(0);
  EXPECT_EQ(rect[Kind], KindRect);
  EXPECT_EQ(std::vector<float>(rect, rect + 9), (std::vector<float>{1, 255, 255, 255, 1, 1, 0, 0, 0}));
  EXPECT_EQ(Queued(1)[P3], 0);  // no frames known: frame 3 counts as frame 0 of one
  PublishAndRender();
  EXPECT_EQ(Replayed().size(), 1u);  // the rectangle; the empty slot draws nothing
}

TEST_F(ReplayTest, ShapesReachTheDeviceWithTheirColourUnderTheScale) {
  SetCol(255, 0, 0, 0.5f);
  Rect(100, 100, 40, 20, 1, 1);
  SetCol(0, 255, 0, 1);
  Oval(10, 10, 20, 20);
  Line(0, 0, 5, 5);
  Triangle(0, 0, 10, 0, 0, 10);
  PublishAndRender();

  const auto ops = Replayed();
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0].op, "rect");
  EXPECT_EQ(ops[0].args, (std::vector<float>{80, 90, 40, 20}));
  EXPECT_FLOAT_EQ(ops[0].r, 255);
  EXPECT_FLOAT_EQ(ops[0].g, 0);
  EXPECT_FLOAT_EQ(ops[0].alpha, 0.5f);
  EXPECT_FLOAT_EQ(ops[0].ix, 2);  // virtual to device pixels
  EXPECT_FLOAT_EQ(ops[0].jy, 2);
  EXPECT_EQ(ops[1].op, "oval");
  EXPECT_FLOAT_EQ(ops[1].g, 255);
  EXPECT_FLOAT_EQ(ops[1].alpha, 1);
  EXPECT_EQ(ops[2].op, "line");
  EXPECT_EQ(ops[3].op, "poly");
  EXPECT_EQ(ops[3].args, (std::vector<float>{0, 0, 10, 0, 0, 10}));
}

TEST_F(ReplayTest, ImagesDrawCentredScaledAndEmptySlotsDrawNothing) {
  gfx->surfaceW = 64;
  gfx->surfaceH = 16;
  LoadImg(4, S("tiles"), 16, 16, 4);
  ASSERT_NE(ZOLT_Img[4], nullptr);
  DrawImg(4, 100, 50, 2);
  DrawImg(5, 100, 50, 0);  // never loaded
  DrawImg(4, 100, 50, -1);  // a negative frame has no picture
  SetSize(2, -37171);
  DrawImg(4, 200, 50, 1);
  PublishAndRender();

  const auto ops = Replayed();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].op, "surface2");
  EXPECT_EQ(ops[0].args[2], 32);  // frame 2's source x
  // The handle (8, 8) lands on (100, 50) virtual = (200, 100) device pixels.
  const auto& a = ops[0];
  EXPECT_FLOAT_EQ(a.ix * a.args[0] + a.jx * a.args[1] + a.tx, 184);
  EXPECT_FLOAT_EQ(a.iy * a.args[0] + a.jy * a.args[1] + a.ty, 84);
  EXPECT_FLOAT_EQ(ops[1].ix, 4);  // style size 2 on top of scale 2
  EXPECT_EQ(ops[1].args[2], 16);
}

TEST_F(ReplayTest, SkewRecordReplacesTheTransformUntilUndone) {
  Rect(0, 0, 1, 1);
  SetSkew(0.5f, 0.25f);
  Rect(0, 0, 1, 1);
  ResetDraw();
  Rect(0, 0, 1, 1);
  PublishAndRender();

  const auto ops = Replayed();
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_FLOAT_EQ(ops[0].jx, 0);
  EXPECT_FLOAT_EQ(ops[1].ix, 2);
  EXPECT_FLOAT_EQ(ops[1].jx, 0.5f);  // x' = 2x + 0.5y
  EXPECT_FLOAT_EQ(ops[1].iy, 0.25f);  // y' = 0.25x + 2y
  EXPECT_FLOAT_EQ(ops[1].jy, 2);
  EXPECT_FLOAT_EQ(ops[2].jx, 0);
  EXPECT_FLOAT_EQ(ops[2].ix, 2);
}

TEST_F(ReplayTest, AtMost4999RecordsAreReplayed) {
  for (int i = 0; i < 6000; ++i) Rect(float(i), 0, 1, 1);
  PublishAndRender();
  EXPECT_EQ(Bufferup, 4999);
  const auto rects = gfx->Ops("rect");
  ASSERT_EQ(rects.size(), 5000u);  // the clear and records 0..4998
  EXPECT_FLOAT_EQ(rects.back().args[0], 4998);
  EXPECT_FLOAT_EQ(ZOLT_Data[RecordsDrawn], 4999);
}

}  // namespace
