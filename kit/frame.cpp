// frame.cpp: the kit's frame cycle: the per-update step (statistics, function keys, clear
// colour, pointer and touches, controls, volumes), publishing the queued records, and the
// render step that sizes the virtual screen and replays them.
#include "kit/frame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "audio/audio.h"
#include "host/input_device.h"
#include "host/journal.h"
#include "kit/controls.h"
#include "kit/draw.h"
#include "kit/modes.h"
#include "kit/profile.h"
#include "kit/text.h"
#include "render/graphics.h"

namespace zolt {

namespace {

constexpr int kPlayMode = 10;
constexpr int kNotHeld = -100;  // mwx, mwy, mPadcx: no hold in progress

// Device pixels per virtual pixel for pointer positions. Before the first render has set the
// scale, it is worked out from the device size the same way the render will, so that the
// very first update already sees sensible positions; 1 when even that is unknown.
float PointerScale() {
  if (ZOLT_Scale > 0 && std::isfinite(ZOLT_Scale)) return ZOLT_Scale;
  const float target = ZOLT_TargetSize > 0 ? static_cast<float>(ZOLT_TargetSize) : 800.0f;
  const float scale = std::max(app::DeviceWidth() / target, app::DeviceHeight() / target);
  return scale > 0 ? scale : 1.0f;
}

// The statistics step shared by update and render: counts one more and, once a second has
// passed, takes the rate and starts a new window.
void CountFrame(int total, int count, int perSecond, int statTime) {
  ZOLT_Data[total] += 1;
  ZOLT_Data[count] += 1;
  if (std::abs(app::Millisecs() - static_cast<double>(ZOLT_Data[statTime])) >= 1000) {
    ZOLT_Data[perSecond] = ZOLT_Data[count];
    ZOLT_Data[count] = 0;
    ZOLT_Data[statTime] = static_cast<float>(app::Millisecs());
  }
}

void FunctionKeys(const InputDevice& in) {
  if (in.KeyHit(KEY_F1)) {
    ZOLT_DebugMode = 1 - ZOLT_DebugMode;
    ZOLT_Set[StatsOverlay] = ZOLT_DebugMode;
  }
  if (in.KeyHit(KEY_F2)) {
    ZOLT_ScreenshotMode = 1 - ZOLT_ScreenshotMode;
    ZOLT_Set[ScreenshotSetting] = ZOLT_ScreenshotMode;
  }
  if (in.KeyHit(KEY_F11)) FullscreenFlip();
  if (in.KeyHit(KEY_F4)) app::EndApp();  // quits at once, status 0
}

// A button or touch pressed since the previous update counts as held in this one even when it
// has been let go already (a quick click, a touchpad's tap). A release does not move the
// pointer, so such a click reads where it was made unless the pointer moved on before the
// update.
void PointerAndTouches(const InputDevice& in) {
  const float scale = PointerScale();
  ZOLT_Touch[PointerDown] = in.KeyHeld(KEY_LMB) ? 1.0f : 0.0f;
  ZOLT_Touch[PointerX] = in.MouseX() / scale;
  ZOLT_Touch[PointerY] = in.MouseY() / scale;
  bool touchSeen = false;
  for (int i = 0; i < 10; ++i) {
    float* slot = ZOLT_Touch.data() + 10 * i;
    if (!in.KeyHeld(KEY_TOUCH0 + i)) {
      slot[TouchHeld] = 0;  // the last position is kept
      continue;
    }
    slot[TouchHeld] = 1;
    slot[TouchPosX] = in.TouchX(i) / scale;
    slot[TouchPosY] = in.TouchY(i) / scale;
    if (!touchSeen) {  // the lowest held touch overrides the mouse
      touchSeen = true;
      ZOLT_Touch[PointerDown] = 1;
      ZOLT_Touch[PointerX] = slot[TouchPosX];
      ZOLT_Touch[PointerY] = slot[TouchPosY];
    }
  }
}

// Moves a pad centre along one axis so that it trails the pointer, and returns the deflection.
float PadAxis(int pointer, int& centre) {
  float d = (pointer - centre) * 0.015625f;  // full deflection at 64 virtual pixels
  if (d < -1) {
    d = -1;
    centre -= 8;
  } else if (d > 1) {
    d = 1;
    centre += 8;
  }
  return d;
}

void VirtualPadAndSwipe() {
  if (mdAll <= 0) {
    mwx = mwy = kNotHeld;
    mPadcx = kNotHeld;
    mdis[0] = 0;
    return;
  }
  if (mPadcx == kNotHeld) {
    mPadcx = mx;
    mPadcy = my;
  }
  if (mPadcx >= -99 && ZOLT_AllowMouseControl == 1) {
    mPadx = PadAxis(mx, mPadcx);
    mPady = PadAxis(my, mPadcy);
  }
  if (mwx >= -99) {
    msx = mx - mwx;
    msy = my - mwy;
  }
  mwx = mx;
  mwy = my;
}

// Pointer positions in virtual pixels are held within this either way, far beyond any screen,
// so that the difference of two of them (the swipe, the pad's deflection) is an int too.
constexpr float kPointerLimit = 1.0e9f;

// A finite float to int, truncating toward zero; values beyond the limit saturate, and a value
// that is not a number counts as 0.
int Truncate(float v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(v, -kPointerLimit, kPointerLimit));
}

}  // namespace

int UpdateWorld() {
  CountFrame(TotalUpdates, UpdateCount, UpdatesPerSecond, UpdateStatTime);

  if (ZOLT_GameMode != kPlayMode) {
    ZOLT_Paused = 0;
    ZOLT_MenuPos[40] = 1;
  }

  const InputDevice* in = input::device.get();
  if (in) FunctionKeys(*in);

  // The visible clear colour covers 1/16 of the way to the target per update.
  for (int c = 0; c < 3; ++c) {
    ZOLT_DrawStyle[ClsRed + c] -= (ZOLT_DrawStyle[ClsRed + c] - ZOLT_DrawStyle[ClsTargetRed + c]) * 0.0625f;
  }

  if (in) {
    PointerAndTouches(*in);
  } else {
    ZOLT_Touch[PointerDown] = 0;
  }
  mdAll = Truncate(ZOLT_Touch[PointerDown]);
  mx = Truncate(ZOLT_Touch[PointerX]);
  my = Truncate(ZOLT_Touch[PointerY]);
  VirtualPadAndSwipe();

  DoControls();

  ZOLT_Set[MusicVolume] = std::clamp(ZOLT_Set[MusicVolume], 0, 10);
  if (audio::device) audio::SetMusicVolume(ZOLT_Set[MusicVolume] * 0.0999f);  // 10 plays at 0.999
  ZOLT_Set[EffectsVolume] = std::clamp(ZOLT_Set[EffectsVolume], 0, 10);
  return 0;
}

String StatisticsText() {
  String text = S("Update ") + ToString(static_cast<long long>(ZOLT_Data[UpdatesPerSecond])) +
                S(" - Render ") + ToString(static_cast<long long>(ZOLT_Data[RendersPerSecond])) +
                S(" (") + ToString(static_cast<long long>(ZOLT_Data[RecordsDrawn])) +
                S(" sprites)");
  if (graphics::device) {
    text += S(" ") + ToString(graphics::device->FrameStats().drawCalls) + S(" draws");
  }
  return text;
}

int Buffer() {
  if (ParticlesHook) ParticlesHook();  // particles lie over everything the screens queued

  if (ZOLT_DebugMode == 1 && ZOLT_Font != 0) {
    ResetDraw();
    SetSize(0.5f, 0.5f);
    Text(16, static_cast<float>(jscrh - 32), StatisticsText(), 0, 0, 0, 0);
  }

  // A near-empty update (a screen that drew nothing yet) keeps the last frame on screen.
  if (Sprtup > 15) {
    const int count = std::min(Sprtup, kMaxRecords);
    std::memcpy(ZOLT_Buffer.data(), ZOLT_Draw.data(), sizeof(float) * kRecordFloats * count);
    Bufferup = count;
    Sprtup = 0;
  }
  return 0;
}

int RenderWorld(int fixedWidth) {
  ZOLT_Orientation = jscrh > jscrw ? 1 : 0;
  for (int slot = 0; slot < 100; ++slot) {
    if (ZOLT_ImgD[slot] <= 0) ZOLT_ImgD[slot] = 1;
  }
  if (Bufferup > kMaxReplayed) Bufferup = kMaxReplayed;
  CountFrame(TotalRenders, RenderCount, RendersPerSecond, RenderStatTime);

  const int w = app::DeviceWidth();
  const int h = app::DeviceHeight();
  RealW = WRealW = w;
  RealH = WRealH = h;

  float scale = std::max(w / static_cast<float>(ZOLT_TargetSize), h / static_cast<float>(ZOLT_TargetSize));
  if (fixedWidth > 0) {
    scale = w / static_cast<float>(fixedWidth);
  } else if (scale > 0 && std::isfinite(scale)) {
    // Half a pixel over the minimum, so that truncating the quotient below gives the minimum.
    if (ZOLT_MinScreenW > 0 && w / scale < ZOLT_MinScreenW) scale = w / (ZOLT_MinScreenW + 0.5f);
    if (ZOLT_MinScreenH > 0 && h / scale < ZOLT_MinScreenH) scale = h / (ZOLT_MinScreenH + 0.5f);
  }
  // A minimised window reports no size: keep the last virtual screen instead of dividing
  // by zero.
  if (scale > 0 && std::isfinite(scale)) {
    ZOLT_Scale = scale;
    jscrw = static_cast<int>(w / ZOLT_Scale);
    jscrh = static_cast<int>(h / ZOLT_Scale);
  }
  journal::VirtualScreen(jscrw, jscrh);

  // Drawing needs a render in progress (the host's BeginRender); the sizing above does not.
  if (graphics::renderDevice && ZOLT_Scale > 0) {
    if (ZOLT_Paused == 1) {
      graphics::SetColor(0, 0, 0);
      graphics::SetAlpha(1);
    } else {
      graphics::SetColor(ZOLT_DrawStyle[ClsRed], ZOLT_DrawStyle[ClsGreen], ZOLT_DrawStyle[ClsBlue]);
      graphics::SetAlpha(ZOLT_DrawStyle[ClsAlpha]);
    }
    // Device pixels, under the identity transform the host set: the whole window plus margin.
    graphics::DrawRect(-128, -128, static_cast<float>(w + 256), static_cast<float>(h + 256));

    // Overscan shrinks the picture by o/101 on each side and moves it in by 10*o.
    const float o = static_cast<float>(ZOLT_Set[Overscan]);
    const float s = ZOLT_Scale * (1 - 2 * o / 101);
    graphics::SetMatrix(s, 0, 0, s, 0, 0);
    graphics::Translate(10 * o, 10 * o * h / std::max(w, 1));
    graphics::SetBlend(0);

    ReplayRecords(Bufferup);
  }
  ResetDraw();
  ZOLT_Data[RecordsDrawn] = static_cast<float>(Bufferup);

  ZOLT_ScrollX = (scrx - aimx) / ZOLT_ScrollSpeedX;
  scrx -= ZOLT_ScrollX;
  ZOLT_ScrollY = (scry - aimy) / ZOLT_ScrollSpeedY;
  scry -= ZOLT_ScrollY;
  return 0;
}

int FullscreenFlip() {
  ZOLT_Fullscreen = 1 - ZOLT_Fullscreen;
  if (!app::_game) return 0;  // no host window to change
  if (ZOLT_Fullscreen == 1) {
    int w = 0, h = 0;
    if (auto mode = app::DesktopMode()) {
      w = mode->Width();
      h = mode->Height();
    } else if (app::_game) {
      if (auto hostMode = app::_game->GetDesktopMode()) {
        w = hostMode->width;
        h = hostMode->height;
      }
    }
    if (w <= 0 || h <= 0) {  // no desktop mode known: go fullscreen at the current size
      w = app::DeviceWidth();
      h = app::DeviceHeight();
    }
    app::SetDeviceWindow(w, h, 1);
  } else {
    app::SetDeviceWindow(640, 480, 6);  // resizable and decorated
  }
  app::ValidateDeviceWindow(false);
  return 0;
}

int SetCLSCol(int r, int g, int b, float alpha) {
  ZOLT_DrawStyle[ClsTargetRed] = static_cast<float>(std::clamp(r, 0, 255));
  ZOLT_DrawStyle[ClsTargetGreen] = static_cast<float>(std::clamp(g, 0, 255));
  ZOLT_DrawStyle[ClsTargetBlue] = static_cast<float>(std::clamp(b, 0, 255));
  ZOLT_DrawStyle[ClsAlpha] = std::clamp(alpha, 0.0f, 1.0f);
  return 0;
}

}  // namespace zolt
