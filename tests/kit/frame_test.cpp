// frame_test.cpp: the kit's frame cycle: virtual screen sizing, publishing, pointer and
// touches, the virtual pad, function keys, volumes and the statistics overlay.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "kit/sound.h"
#include "kit_support.h"

using namespace zolt;
using kittest::Published;

namespace {

class FrameTest : public kittest::KitTest {};

TEST_F(FrameTest, VirtualScreenFollowsTheDevice) {
  struct Case {
    int w, h, fixedWidth;
    float scale;
    int vw, vh;
  };
  const Case cases[] = {
      {1024, 768, 0, 1.28f, 800, 600},
      {768, 1024, 0, 1.28f, 600, 800},
      {1280, 720, 0, 1.6f, 800, 450},
      {720, 1280, 0, 1.6f, 450, 800},
      {640, 480, 0, 0.8f, 800, 600},
      {1280, 720, 640, 2.0f, 640, 360},
  };
  for (const Case& c : cases) {
    SetDeviceSize(c.w, c.h);
    Render(c.fixedWidth);
    EXPECT_FLOAT_EQ(ZOLT_Scale, c.scale) << c.w << "x" << c.h;
    EXPECT_EQ(jscrw, c.vw) << c.w << "x" << c.h;
    EXPECT_EQ(jscrh, c.vh) << c.w << "x" << c.h;
    EXPECT_EQ(RealW, c.w);
    EXPECT_EQ(WRealH, c.h);
  }
}

TEST_F(FrameTest, OrientationFollowsFromThePreviousRender) {
  SetDeviceSize(768, 1024);
  Render();
  EXPECT_EQ(ZOLT_Orientation, 0);  // taken before this render resized the screen
  Render();
  EXPECT_EQ(ZOLT_Orientation, 1);
}

TEST_F(FrameTest, MinimisedWindowKeepsTheLastVirtualScreen) {
  SetDeviceSize(1024, 768);
  Render();
  SetDeviceSize(0, 0);
  Render();
  EXPECT_FLOAT_EQ(ZOLT_Scale, 1.28f);
  EXPECT_EQ(jscrw, 800);
  EXPECT_EQ(jscrh, 600);
}

TEST_F(FrameTest, PublishesOnlyAboveFifteenRecords) {
  BeginUpdate();
  for (int i = 0; i < 16; ++i) Rect(float(i), 0, 1, 1);
  EndUpdate();
  EXPECT_EQ(Bufferup, 16);
  EXPECT_EQ(Sprtup, 0);

  BeginUpdate();
  for (int i = 0; i < 15; ++i) Rect(100.0f + i, 0, 1, 1);
  EndUpdate();
  EXPECT_EQ(Bufferup, 16);  // the previous frame stays
  EXPECT_FLOAT_EQ(Published(0)[P1], 0);

  BeginUpdate();
  for (int i = 0; i < 16; ++i) Rect(200.0f + i, 0, 1, 1);
  EndUpdate();
  EXPECT_FLOAT_EQ(Published(15)[P1], 215);
}

TEST_F(FrameTest, RenderClearsTheWindowAndFixesFrameCounts) {
  SetDeviceSize(1024, 768);
  ZOLT_ImgD[3] = 0;
  ZOLT_ImgD[99] = -2;
  ZOLT_ImgD[120] = 0;  // kit slots above 99 are left alone
  SetCLSCol(300, 20, -4, 0.5f);
  ZOLT_DrawStyle[ClsRed] = 255;
  ZOLT_DrawStyle[ClsGreen] = 20;
  ZOLT_DrawStyle[ClsBlue] = 0;
  Render();
  EXPECT_EQ(ZOLT_ImgD[3], 1);
  EXPECT_EQ(ZOLT_ImgD[99], 1);
  EXPECT_EQ(ZOLT_ImgD[120], 0);
  ASSERT_FALSE(gfx->ops.empty());
  const auto& clear = gfx->ops[0];
  EXPECT_EQ(clear.op, "rect");
  EXPECT_EQ(clear.args, (std::vector<float>{-128, -128, 1024 + 256, 768 + 256}));
  EXPECT_FLOAT_EQ(clear.ix, 1);  // device pixels
  EXPECT_FLOAT_EQ(clear.r, 255);
  EXPECT_FLOAT_EQ(clear.alpha, 0.5f);

  ZOLT_Paused = 1;  // the pause menu clears to opaque black
  Render();
  ASSERT_FALSE(gfx->ops.empty());
  EXPECT_FLOAT_EQ(gfx->ops[0].r, 0);
  EXPECT_FLOAT_EQ(gfx->ops[0].alpha, 1);
}

TEST_F(FrameTest, OverscanShrinksAndShiftsTheReplay) {
  SetDeviceSize(1600, 1200);
  ZOLT_Set[Overscan] = 5;
  Rect(0, 0, 1, 1);
  SetSkew(0.5f, 0);
  Rect(0, 0, 1, 1);
  std::copy(ZOLT_Draw.begin(), ZOLT_Draw.end(), ZOLT_Buffer.begin());
  Bufferup = Sprtup;
  Render();
  const auto rects = gfx->Ops("rect");
  ASSERT_EQ(rects.size(), 3u);
  const float s = 2 * (1 - 10.0f / 101);
  EXPECT_FLOAT_EQ(rects[1].ix, s);
  EXPECT_FLOAT_EQ(rects[1].tx, 50 * s);
  EXPECT_FLOAT_EQ(rects[1].ty, 37.5f * s);
  // A skewed record stays inside the overscan frame.
  EXPECT_FLOAT_EQ(rects[2].jx, 0.5f);
  EXPECT_FLOAT_EQ(rects[2].ix, s);
  EXPECT_FLOAT_EQ(rects[2].tx, 50 * s);
}

TEST_F(FrameTest, ClearColourEasesASixteenthPerUpdate) {
  SetCLSCol(160, 0, 0, 1);
  ZOLT_DrawStyle[ClsGreen] = 160;
  BeginUpdate();
  EXPECT_FLOAT_EQ(ZOLT_DrawStyle[ClsRed], 10);
  EXPECT_FLOAT_EQ(ZOLT_DrawStyle[ClsGreen], 150);
}

TEST_F(FrameTest, PointerAndTouchSlotsInVirtualPixels) {
  SetDeviceSize(1600, 1200);
  Render();  // scale 2
  input->mouseX = 200;
  input->mouseY = 101;
  Hold(KEY_LMB);
  BeginUpdate();
  EXPECT_EQ(mdAll, 1);
  EXPECT_EQ(mx, 100);
  EXPECT_EQ(my, 50);  // 50.5 truncated
  EXPECT_FLOAT_EQ(ZOLT_Touch[PointerY], 50.5f);

  // Touches 3 and 5 held with the button up: touch 3 becomes the pointer.
  Hold(KEY_LMB, false);
  Hold(KEY_TOUCH0 + 3);
  Hold(KEY_TOUCH0 + 5);
  input->touchX[3] = 40;
  input->touchY[3] = 60;
  input->touchX[5] = 400;
  input->touchY[5] = 600;
  BeginUpdate();
  EXPECT_EQ(mdAll, 1);
  EXPECT_EQ(mx, 20);
  EXPECT_EQ(my, 30);
  EXPECT_FLOAT_EQ(ZOLT_Touch[30 + TouchHeld], 1);
  EXPECT_FLOAT_EQ(ZOLT_Touch[50 + TouchPosX], 200);

  // Released touches keep their last position; the mouse position comes back.
  Hold(KEY_TOUCH0 + 3, false);
  Hold(KEY_TOUCH0 + 5, false);
  BeginUpdate();
  EXPECT_EQ(mdAll, 0);
  EXPECT_FLOAT_EQ(ZOLT_Touch[30 + TouchHeld], 0);
  EXPECT_FLOAT_EQ(ZOLT_Touch[30 + TouchPosX], 20);
  EXPECT_EQ(mx, 100);
}

TEST_F(FrameTest, FirstUpdateBeforeAnyRenderGivesFinitePointer) {
  SetDeviceSize(1024, 768);
  ASSERT_EQ(ZOLT_Scale, 0);
  input->mouseX = 512;
  input->mouseY = 384;
  Hold(KEY_LMB);
  BeginUpdate();
  // The scale the first render will use (1.28) is applied already.
  EXPECT_FLOAT_EQ(ZOLT_Touch[PointerX], 400);
  EXPECT_EQ(mx, 400);
  EXPECT_EQ(my, 300);

  SetDeviceSize(0, 0);  // no device size known at all: positions pass unscaled
  BeginUpdate();
  EXPECT_EQ(mx, 512);
}

TEST_F(FrameTest, VirtualPadTrailsThePointer) {
  SetDeviceSize(800, 600);
  Render();  // scale 1
  BeginUpdate();  // pointer up: no pad
  EXPECT_EQ(mPadcx, -100);
  EXPECT_EQ(mwx, -100);

  struct Step {
    int x;
    float padx;
    int centre, swipe;
  };
  const Step steps[] = {
      {400, 0, 400, 0},           // the pad starts under the pointer
      {500, 1, 408, 100},         // beyond full deflection: the centre trails by 8
      {400, -0.125f, 408, -100},  // back: (400 - 408) / 64
  };
  Hold(KEY_LMB);
  input->mouseY = 300;
  for (const Step& s : steps) {
    input->mouseX = float(s.x);
    BeginUpdate();
    EXPECT_FLOAT_EQ(mPadx, s.padx) << s.x;
    EXPECT_EQ(mPadcx, s.centre) << s.x;
    EXPECT_EQ(msx, s.swipe) << s.x;
    EXPECT_FLOAT_EQ(ControlX(-1, 0), s.padx);
  }

  mdis[0] = 1;
  Hold(KEY_LMB, false);
  BeginUpdate();
  EXPECT_EQ(mPadcx, -100);
  EXPECT_EQ(mwx, -100);
  EXPECT_EQ(mdis[0], 0);
  EXPECT_FLOAT_EQ(mPadx, -0.125f);  // kept after release
  EXPECT_EQ(msx, -100);
}

// Positions from anywhere (a journal, a host that reports beyond its window, a window of one
// pixel) give positions, pad and swipe within range, with swipes the exact difference of two
// positions: none of the arithmetic may overflow.
TEST_F(FrameTest, PadAndSwipeHoldForEveryPosition) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    int width, height;            // the device
    bool touch;                   // touch 0 instead of the left button
    std::vector<std::pair<float, float>> at;  // window pixels, one update each, held throughout
  };
  const Case cases[] = {
      {"mouse at 1e10 then -1e10", 800, 600, false, {{1e10f, 1e10f}, {-1e10f, -1e10f}, {1e10f, -1e10f}}},
      {"touch 0 at 1e10 then -1e10", 800, 600, true, {{1e10f, 1e10f}, {-1e10f, -1e10f}, {-1e10f, 1e10f}}},
      {"2^24 on a window of one pixel", 1, 1, false, {{16777216, 16777216}, {-16777216, -16777216}}},
      {"not a number, then infinities", 800, 600, true,
       {{std::numeric_limits<float>::quiet_NaN(), 0}, {inf, -inf}, {-inf, inf}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetDeviceSize(c.width, c.height);
    Render();
    Hold(c.touch ? KEY_TOUCH0 : KEY_LMB);
    long long lastX = 0, lastY = 0;
    for (size_t i = 0; i < c.at.size(); ++i) {
      SCOPED_TRACE(i);
      if (c.touch) {
        input->touchX[0] = c.at[i].first;
        input->touchY[0] = c.at[i].second;
      } else {
        input->mouseX = c.at[i].first;
        input->mouseY = c.at[i].second;
      }
      BeginUpdate();
      EXPECT_EQ(mdAll, 1);
      for (int v : {mx, my}) EXPECT_LE(std::llabs(v), 1000000000LL);
      for (float v : {mPadx, mPady}) EXPECT_LE(std::fabs(v), 1.0f);
      if (i > 0 && lastX >= -99) {  // a hold that began left of -99 is no swipe
        EXPECT_EQ(msx, static_cast<long long>(mx) - lastX);
        EXPECT_EQ(msy, static_cast<long long>(my) - lastY);
      }
      lastX = mx;
      lastY = my;
    }
    Hold(c.touch ? KEY_TOUCH0 : KEY_LMB, false);
    BeginUpdate();
  }
  // The first case moved from far right to far left: full deflection left, the swipe as long
  // as the whole range.
  SetDeviceSize(800, 600);
  Render();
  Hold(KEY_LMB);
  input->mouseX = 1e10f;
  BeginUpdate();
  input->mouseX = -1e10f;
  BeginUpdate();
  EXPECT_FLOAT_EQ(mPadx, -1);
  EXPECT_EQ(msx, -2000000000);
}

TEST_F(FrameTest, FunctionKeysToggleOverlayAndScreenshotMode) {
  Hit(KEY_F1);
  BeginUpdate();
  EndUpdate();
  EXPECT_EQ(ZOLT_DebugMode, 1);
  EXPECT_EQ(ZOLT_Set[StatsOverlay], 1);
  BeginUpdate();  // held, not hit again: no change
  EndUpdate();
  EXPECT_EQ(ZOLT_DebugMode, 1);
  Hit(KEY_F1);
  Hit(KEY_F2);
  BeginUpdate();
  EXPECT_EQ(ZOLT_DebugMode, 0);
  EXPECT_EQ(ZOLT_Set[StatsOverlay], 0);
  EXPECT_EQ(ZOLT_ScreenshotMode, 1);
  EXPECT_EQ(ZOLT_Set[ScreenshotSetting], 1);
}

TEST_F(FrameTest, F11AndFullscreenFlipAskTheHostForTheWindow) {
  host->desktopWidth = 1920;
  host->desktopHeight = 1200;
  Hit(KEY_F11);
  BeginUpdate();
  EndUpdate();
  EXPECT_EQ(ZOLT_Fullscreen, 1);
  FullscreenFlip();
  EXPECT_EQ(ZOLT_Fullscreen, 0);
  ASSERT_EQ(host->windowRequests.size(), 2u);
  EXPECT_EQ(host->windowRequests[0].width, 1920);
  EXPECT_EQ(host->windowRequests[0].height, 1200);
  EXPECT_EQ(host->windowRequests[0].flags, 1);
  EXPECT_EQ(host->windowRequests[1].width, 640);
  EXPECT_EQ(host->windowRequests[1].height, 480);
  EXPECT_EQ(host->windowRequests[1].flags, 6);
  EXPECT_EQ(app::DeviceWidth(), 640);
}

TEST_F(FrameTest, F4EndsTheProgramWithStatusZero) {
  EXPECT_EXIT(
      {
        Hit(KEY_F4);
        BeginUpdate();
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(FrameTest, VolumesAreClampedEveryUpdate) {
  ZOLT_Set[MusicVolume] = 12;
  ZOLT_Set[EffectsVolume] = -3;
  BeginUpdate();
  EXPECT_EQ(ZOLT_Set[MusicVolume], 10);
  EXPECT_EQ(ZOLT_Set[EffectsVolume], 0);
}

TEST_F(FrameTest, LeavingPlayUnpauses) {
  ZOLT_Paused = 1;
  ZOLT_GameMode = 10;
  BeginUpdate();
  EXPECT_EQ(ZOLT_Paused, 1);
  ZOLT_GameMode = 0;
  BeginUpdate();
  EXPECT_EQ(ZOLT_Paused, 0);
  EXPECT_EQ(ZOLT_MenuPos[40], 1);
}

TEST_F(FrameTest, StatisticsCountPerSecondOfTheInjectedClock) {
  SetDeviceSize(800, 600);
  host->now = 5;  // the first update finds more than a second since the window began at 0
  for (int i = 0; i < 3; ++i) BeginUpdate();
  EXPECT_FLOAT_EQ(ZOLT_Data[UpdatesPerSecond], 1);
  EXPECT_FLOAT_EQ(ZOLT_Data[UpdateStatTime], 5000);
  for (int i = 0; i < 57; ++i) BeginUpdate();
  host->now = 6;
  BeginUpdate();
  EXPECT_FLOAT_EQ(ZOLT_Data[UpdatesPerSecond], 60);
  EXPECT_FLOAT_EQ(ZOLT_Data[UpdateCount], 0);
  EXPECT_FLOAT_EQ(ZOLT_Data[TotalUpdates], 61);
  Render();
  EXPECT_FLOAT_EQ(ZOLT_Data[TotalRenders], 1);
  EXPECT_FLOAT_EQ(ZOLT_Data[RendersPerSecond], 1);
}

TEST_F(FrameTest, StatisticsOverlayTextAndDrawCalls) {
  ZOLT_Data[UpdatesPerSecond] = 60;
  ZOLT_Data[RendersPerSecond] = 59.9f;
  ZOLT_Data[RecordsDrawn] = 123;
  EXPECT_EQ(Narrow(StatisticsText()), "Update 60 - Render 59 (123 sprites) 0 draws");

  // The overlay is queued by Buffer only with a font loaded, sized to half.
  ZOLT_DebugMode = 1;
  BeginUpdate();
  EndUpdate();
  EXPECT_EQ(Bufferup, 0);
  ZOLT_Font = 99;
  ZOLT_ImgD[99] = 128;
  BeginUpdate();
  EndUpdate();
  ASSERT_GT(Bufferup, 15);
  EXPECT_FLOAT_EQ(Published(0)[StyleSizeX], 0.5f);
  EXPECT_FLOAT_EQ(Published(0)[ImageSlot], 99);
  EXPECT_FLOAT_EQ(Published(0)[P1], 16 + 24 * 0.5f);
}

TEST_F(FrameTest, ParticlesHookRunsBeforePublishing) {
  static int calls;
  calls = 0;
  ParticlesHook = [] {
    ++calls;
    for (int i = 0; i < 16; ++i) Oval(0, 0, 1, 1);
  };
  BeginUpdate();
  EndUpdate();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Bufferup, 16);
  EXPECT_EQ(Published(15)[Kind], KindOval);
}

TEST_F(FrameTest, CameraEasesAnEighthPerRender) {
  aimx = 80;
  Render();
  EXPECT_FLOAT_EQ(ZOLT_ScrollX, -10);
  EXPECT_FLOAT_EQ(scrx, 10);
  EXPECT_FLOAT_EQ(scry, 0);
}

}  // namespace
