// options.h: the options screen: a scrolling list of eight rows (buttons, switches and 11-step
// sliders) bound to the profile's settings, over a drifting tiled backdrop.
#pragma once

#include "host/zu_string.h"

namespace zolt {

// Menu-state entries (ZOLT_MenuPos) the screen keeps between updates.
enum : int {
  kOptScrollVelocity = 46,  // virtual pixels per update, -8..8
  kOptScrollTarget = 47,    // where the first row should be; the main menu's "Options" sets 128
  kOptScrollPosition = 48,  // y of the first row, easing toward the target
  kOptSelectedRow = 49,     // 0..7
};

// Press locks of the screen (kdis entries); LockKeys sets them all.
enum : int {
  kOptConfirmLock = 30,    // slots 10 and 11
  kOptLeftRightLock = 31,  // slots 3 and 5
  kOptUpDownLock = 32,     // slots 0 and 8
  kOptSwitchLock = 33,     // a pointer press that flipped or selected
  kOptPointerState = 34,   // 0 free, 1 used by a row, -1 dragging the list, -2 on a slider
  kOptBackLock = 38,       // slots 12 and 20
  kOptNoFollow = 47,       // 1 after a drag: the list stops following the selection
};

// Rows stand this many virtual pixels apart.
inline constexpr int kOptRowSpacing = 116;

// One update of the options screen. Leaving it (the "Back" row or the back control) sets
// ZOLT_OptCred to 0 and saves the profile. mode is unused (the game passes 0).
int Options(int mode);

// Draws and handles one row centred on y. setting is the ZOLT_Set entry it edits (99 for a
// plain button); low..high is its range: 0..1 a switch, 0..10 a slider, 0..0 a button. style 2
// gives a switch the texts "   Standard" / "Inverted   ", style 0 "Off   " / "    On".
// Returns 1 when the row was activated in this update.
int Option(int y, int setting, int row, int icon, const String& label, int low, int high, int style);

}  // namespace zolt
