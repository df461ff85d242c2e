// frame.h: the virtual screen and the kit's frame cycle: the per-update step, publishing the
// draw records, and the render step that replays them scaled to the window.
#pragma once

#include <array>

#include "host/zu_string.h"

namespace zolt {

// --- Virtual screen ---
inline int jscrw = 800;            // virtual pixels
inline int jscrh = 600;
inline int ZOLT_TargetSize = 800;  // virtual pixels along the window's longer side
inline float ZOLT_Scale = 0;       // device pixels per virtual pixel (0 until the first render)
// Smallest virtual width and height the game can lay out its screens on (0: no minimum). On a
// window so long and thin that the shorter side would come out below its minimum, the scale
// shrinks until that side reaches it, and the longer side grows beyond ZOLT_TargetSize.
// Windows that give at least the minimums keep the virtual screen they always had.
inline int ZOLT_MinScreenW = 0;    // virtual pixels
inline int ZOLT_MinScreenH = 0;
inline int ZOLT_Orientation = 0;   // 1 when portrait
inline int RealW = 0, RealH = 0, WRealW = 0, WRealH = 0;
inline int ZOLT_Fullscreen = 0;
inline int ZOLT_Paused = 0;
inline int ZOLT_DebugMode = 0;       // statistics overlay
inline int ZOLT_ScreenshotMode = 0;  // hides parts of the in-game display

// --- Frame statistics (ZOLT_Data entries) ---
enum : int {
  UpdatesPerSecond = 1,
  RendersPerSecond = 2,
  RecordsDrawn = 3,
  UpdateStatTime = 6,
  RenderStatTime = 7,
  UpdateCount = 8,
  RenderCount = 9,
  TotalUpdates = 48,
  TotalRenders = 49,
};
inline std::array<float, 50> ZOLT_Data{};

// --- Pointer and touch slots (ZOLT_Touch), virtual pixels ---
enum : int { TouchHeld = 0, TouchPosX = 1, TouchPosY = 2, PointerDown = 100, PointerX = 101, PointerY = 102 };
inline std::array<float, 128> ZOLT_Touch{};
inline int mdAll = 0;
inline int mx = 0, my = 0;
inline int mPadcx = 0, mPadcy = 0;
inline float mPadx = 0, mPady = 0;
inline int mwx = 0, mwy = 0;
inline int msx = 0, msy = 0;

// --- Kit camera ---
inline float scrx = 0, scry = 0;
inline float aimx = 0, aimy = 0;
inline float ZOLT_ScrollX = 0, ZOLT_ScrollY = 0;
inline float ZOLT_ScrollSpeedX = 8.0f, ZOLT_ScrollSpeedY = 8.0f;

// Called by Buffer before publishing, so that particles lie over everything (the game sets it).
inline void (*ParticlesHook)() = nullptr;

// Puts every global above back to its start-up value (see ResetKit in kit/reset.h).
inline void ResetFrameGlobals() {
  jscrw = 800;
  jscrh = 600;
  ZOLT_TargetSize = 800;
  ZOLT_Scale = 0;
  ZOLT_MinScreenW = ZOLT_MinScreenH = 0;
  ZOLT_Orientation = 0;
  RealW = RealH = WRealW = WRealH = 0;
  ZOLT_Fullscreen = ZOLT_Paused = ZOLT_DebugMode = ZOLT_ScreenshotMode = 0;
  ZOLT_Data.fill(0);
  ZOLT_Touch.fill(0);
  mdAll = mx = my = mPadcx = mPadcy = mwx = mwy = msx = msy = 0;
  mPadx = mPady = 0;
  scrx = scry = aimx = aimy = ZOLT_ScrollX = ZOLT_ScrollY = 0;
  ZOLT_ScrollSpeedX = ZOLT_ScrollSpeedY = 8.0f;
  ParticlesHook = nullptr;
}

// The kit's per-update step: statistics, function keys (F1 overlay, F2 screenshot mode, F11
// fullscreen, F4 quit), clear-colour easing, pointer and touches, DoControls, volumes.
int UpdateWorld();
// Queues the particles and the statistics overlay, then publishes this update's records when
// there are more than 15 of them.
int Buffer();
// Sizes the virtual screen to the device, clears it and replays the published records.
// fixedWidth 0 fits the longer side to ZOLT_TargetSize; above 0 it fixes the virtual width.
int RenderWorld(int fixedWidth);
// Toggles between fullscreen at the desktop size and a 640 x 480 window (which the host
// scales up on a HiDPI desktop).
int FullscreenFlip();
// Sets the target clear colour (0..255) and the clear alpha (0..1); the visible colour eases
// toward it.
int SetCLSCol(int r, int g, int b, float alpha);
// The line of the statistics overlay: "Update U - Render R (N sprites)" and, with a graphics
// device, " D draws" for the draw calls of the last finished frame.
String StatisticsText();

}  // namespace zolt
