// options.cpp: the options screen: eight rows bound to settings, scrolled by dragging or by
// following the keyboard selection, saved when the screen is left.
#include "kit/screens/options.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "kit/controls.h"
#include "kit/draw.h"
#include "kit/frame.h"
#include "kit/menu.h"
#include "kit/modes.h"
#include "kit/profile.h"
#include "kit/sound.h"
#include "kit/text.h"

namespace zolt {

namespace {

constexpr int kButtonSetting = 99;  // a plain button edits this entry, which stays 0
constexpr int kRowCount = 8;
constexpr int kFirstRowLimit = 128;  // the first row never settles lower than this
constexpr int kMaxVelocity = 8;
constexpr int kFollowVelocity = 3;  // a drag faster than this stops following the selection
constexpr int kBandWidth = 420, kBandHeight = 68;

bool Held(int slot) { return PlayKey(slot, -2) != 0; }

// The row texts of a switch: centred on one point, "Off" sits left of it and "On" right, like
// a lever.
const char* SwitchText(int style, int value) {
  if (style == 2) return value == 1 ? "Inverted   " : "   Standard";
  return value == 1 ? "    On" : "Off   ";
}

struct SliderRow {
  int setting, row, icon;
  const char* label;
  int high, style;
};

}  // namespace

int Options(int /*mode*/) {
  TileBackdrop();

  int& velocity = ZOLT_MenuPos[kOptScrollVelocity];
  int& target = ZOLT_MenuPos[kOptScrollTarget];
  int& position = ZOLT_MenuPos[kOptScrollPosition];
  const int y0 = position;  // the rows are placed from the position before this update's easing

  // The position covers an eighth of the way to the target per update.
  position = static_cast<int>(std::trunc(position - (position - target) * 0.125f));
  if (std::abs(position - target) < 1) position = target;
  target = std::min(target, kFirstRowLimit) + velocity;
  velocity = std::clamp(velocity, -kMaxVelocity, kMaxVelocity);
  if (velocity > 0) velocity -= 1;
  if (velocity < 0) velocity += 1;

  if (Option(y0, kButtonSetting, 0, 0, S("Back"), 0, 0, 0) == 1) {
    ZOLT_OptCred = 0;
    ZOLT_MenuPos[kOptSelectedRow] = 0;
    LockKeys();
    PlaySFX(99);
    Save();
  }
  if (Option(y0 + kOptRowSpacing, kButtonSetting, 1, 3, S("Fullscreen [F11]"), 0, 0, 0) == 1) {
    FullscreenFlip();
  }

  static constexpr SliderRow kRows[] = {
      {EffectsVolume, 2, 1, "SFX", 10, 0},
      {MusicVolume, 3, 2, "Music", 10, 0},
      {InvertLeftY, 4, 4, "Invert Y - Left Stick", 1, 2},
      {InvertRightY, 5, 5, "Invert Y - Right Stick", 1, 2},
      {ScreenshotSetting, 6, 3, "Screenshot Mode [F2]", 1, 0},
      {StatsOverlay, 7, 47, "Framerate [F1]", 1, 0},
  };
  for (const SliderRow& r : kRows) {
    const int before = ZOLT_Set[r.setting];
    Option(y0 + kOptRowSpacing * r.row, r.setting, r.row, r.icon, S(r.label), 0, r.high, r.style);
    // The tune follows the music slider at once, not only from the next update.
    if (r.setting == MusicVolume && ZOLT_Set[MusicVolume] != before) ApplyTuneVolume();
  }
  ZOLT_ScreenshotMode = ZOLT_Set[ScreenshotSetting];
  ZOLT_DebugMode = ZOLT_Set[StatsOverlay];

  // Pushed back down while the point just below the last row is above the middle.
  if (y0 + kOptRowSpacing * kRowCount < jscrh / 2) target += 8;

  // Dragging: twice the pointer's vertical movement per update feeds the scroll velocity. The
  // first update of a press has no movement yet (the swipe delta still holds the previous
  // press's last step), so the drag counts from the second.
  int& pointer = kdis[kOptPointerState];
  if (mdAll > 0 && (pointer == 0 || pointer == -1)) {
    const int movement = pointer == -1 ? msy : 0;
    pointer = -1;
    // Kept within -8..8 here too, so that the target never moves more than 8 per update.
    // Clamped before the conversion: a swipe across the whole pointer range is beyond an int.
    velocity = static_cast<int>(std::clamp(std::trunc(2.0f * static_cast<float>(movement) + static_cast<float>(velocity)),
                                           static_cast<float>(-kMaxVelocity), static_cast<float>(kMaxVelocity)));
    if (velocity < -kFollowVelocity || velocity > kFollowVelocity) kdis[kOptNoFollow] = 1;
  }

  if (!Held(CtlButton1) && !Held(CtlButton2)) kdis[kOptConfirmLock] = 0;
  if (!Held(CtlLeft) && !Held(CtlRight)) kdis[kOptLeftRightLock] = 0;
  if (!Held(CtlUp) && !Held(CtlDown)) kdis[kOptUpDownLock] = 0;
  if (mdAll == 0) {
    kdis[kOptSwitchLock] = 0;
    pointer = 0;
  }

  int& selected = ZOLT_MenuPos[kOptSelectedRow];
  if (Held(CtlUp) && kdis[kOptUpDownLock] == 0 && selected > 0) {
    --selected;
    kdis[kOptUpDownLock] = 1;
    PlaySFX(98);
    kdis[kOptNoFollow] = 0;
  }
  if (Held(CtlDown) && kdis[kOptUpDownLock] == 0 && selected < kRowCount - 1) {
    ++selected;
    kdis[kOptUpDownLock] = 1;
    PlaySFX(98);
    kdis[kOptNoFollow] = 0;
  }

  if (Held(CtlButton3) || Held(CtlBack)) {
    if (kdis[kOptBackLock] == 0) {
      LockKeys();
      PlaySFX(99);
      ZOLT_OptCred = 0;
      kdis[kOptNoFollow] = 0;
      Save();
    }
  } else {
    kdis[kOptBackLock] = 0;
  }
  return 0;
}

int Option(int y, int setting, int row, int icon, const String& label, int low, int high, int style) {
  const int left = jscrw / 2 - 210;
  const int centre = jscrw / 2;
  // Whether the row was the selected one when it came to be handled: a tap that selects it does
  // nothing else in the same update.
  const bool selected = row == ZOLT_MenuPos[kOptSelectedRow];
  int& target = ZOLT_MenuPos[kOptScrollTarget];
  int& pointer = kdis[kOptPointerState];
  // Only settings entries exist to be edited; anything else is treated as a plain button.
  int dummy = 0;
  int& value = setting >= 0 && setting < static_cast<int>(ZOLT_Set.size()) ? ZOLT_Set[setting] : dummy;
  const float fy = static_cast<float>(y);

  // Follow the selection: the list scrolls until the selected row is clear of the edges.
  if (selected && kdis[kOptNoFollow] == 0) {
    if (y <= 63) {
      target += 16;
    } else if (y >= jscrh - 63) {
      target -= 16;
    }
  }
  if (y < -96 || y > jscrh + 96) return 0;

  if (selected) {
    Ink(row % 9 + 1, 1.25f);
    Alpha(0.75f);
  } else {
    Ink(row % 9 + 1, 0.6f);
    Alpha(0.5f);
  }
  Rect(static_cast<float>(left), fy - 34, kBandWidth, kBandHeight);

  if (MouseIn(static_cast<float>(left), fy - 34, kBandWidth, kBandHeight) == 1 && pointer == 0) {
    kdis[kOptNoFollow] = 0;
    if (!selected) {
      ZOLT_MenuPos[kOptSelectedRow] = row;
      pointer = 1;
      kdis[kOptSwitchLock] = 1;
      PlaySFX(98);
    }
  }

  SetCol(0, 0, 0, 0.5f);
  Rect(left + 1.0f, fy - 33, 66, 66);
  SetCol(255, 255, 255, 1);
  DrawImg(81, left + 33.0f, fy, icon);

  SetSize(0.5f);
  Text(left + 4.0f, fy - 44, label, 0, 1);
  SetSize(1);

  if (low == 0 && high == 1) {
    Text(centre + 72.0f, fy - 8, S(SwitchText(style, value)), 1, 1);
    if (selected && MouseIn_Centered(centre + 72.0f, fy, 220, 62) == 1 && kdis[kOptSwitchLock] == 0 &&
        (pointer == 0 || pointer == -2)) {
      pointer = 1;
      kdis[kOptSwitchLock] = 1;
      value = 1 - value;
      PlaySFX(98);
    }
  } else if (low == 0 && high == 10) {
    // Eleven marks climbing to the right like a volume wedge; "#" marks the value.
    for (int k = 0; k <= 10; ++k) {
      const float xk = static_cast<float>(centre - 88 + 22 * k);
      if (value == k) {
        Text(xk, fy + 2, S("#"), 1, 1);
      } else {
        Text(xk, fy + 2 - 2.0f * k, S("."), 1, 1);
      }
      // Sliding a finger along the marks changes the value at once; a press that selected the
      // row (pointer state 1) only selects it, however long it is held.
      if (selected && pointer != 1 && MouseIn_Centered(xk - 6, fy, 22, 46) == 1) {
        pointer = -2;
        if (value != k) {
          value = k;
          PlaySFX(98);
        }
      }
    }
  }

  if (selected) {
    if (Held(CtlLeft) && kdis[kOptLeftRightLock] == 0) {
      kdis[kOptLeftRightLock] = 1;
      value -= 1;
      PlaySFX(98);
    }
    if (Held(CtlRight) && kdis[kOptLeftRightLock] == 0) {
      kdis[kOptLeftRightLock] = 1;
      value += 1;
      PlaySFX(98);
    }
  }
  // Kept in range every update, so a stored value out of range shows and acts as its limit.
  value = std::clamp(value, low, high);

  if (selected && kdis[kOptConfirmLock] == 0 && (Held(CtlButton1) || Held(CtlButton2))) {
    value = value == low ? high : low;  // a switch flips, a slider jumps between its ends
    PlaySFX(99);
    LockKeys();
    return 1;
  }
  // A second tap on the selected "Back" row leaves the screen.
  if (MouseIn(64, fy - 34, static_cast<float>(jscrw - 128), kBandHeight) == 1 && pointer == 0) {
    return row == 0 && selected ? 1 : 0;
  }
  return 0;
}

}  // namespace zolt
