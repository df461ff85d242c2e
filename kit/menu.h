// menu.h: what the kit's screens share: the text button, the picture button, the menu state,
// the tile backdrop and the press rules. The menus themselves are in kit/screens/main_menu.h.
#pragma once

#include <initializer_list>

#include "host/zu_string.h"

namespace zolt {

// --- Entries of ZOLT_MenuPos used by the menus (see kit/modes.h) ---
enum : int {
  MenuShown = 0,       // 1 main menu, 2 difficulty menu
  MenuMainPick = 1,    // selected main-menu entry, from 0
  MenuLevelPick = 2,   // selected difficulty, from 0 (the score table shows its rows)
  MenuSlide = 5,       // backdrop slide, 0..jscrw virtual pixels
  MenuIntro = 10,      // intro counter: -64 while another screen runs, then +4 per update to 140
  MenuLevelCount = 12, // entries of the last difficulty menu
  MenuCursor = 47,     // name entry's cursor 0..12 (the options list's scroll target)
};

// Sounds of the menus: the selection moves; an entry is chosen or a menu is left.
inline constexpr int kSoundMove = 98;
inline constexpr int kSoundChoose = 99;

// --- Press rules shared by the screens ---
// A screen acts on a press only while the press lock kdis[0] is open, and takes the press
// when it acts (LockKeys), so one press does one thing and a press that ends one screen does
// not act on the next. The lock opens again once the pointer is up and none of the controls
// the screen watches is held.

// True while the press lock is open.
bool PressFree();
// True while any of the control slots is held on any device (PlayKey(slot, -2) != 0).
bool AnyHeld(std::initializer_list<int> slots);
// Opens the press lock when the pointer is up and none of the slots is held.
void FreePressWhenIdle(std::initializer_list<int> slots);
// Takes the current press for one action: locks every control until let go, plays the sound.
void TakePress(int sound);
// First tap selects, second tap chooses. With the pointer held on entry `index` (pointed):
// an entry that is not the selected one becomes selected when the lock is open (sound 98,
// lock) and the call returns false; the selected entry returns true (chosen; the caller acts
// only while the lock is open). Without the pointer it returns false.
bool TapToChoose(bool pointed, int index, int& selected);
// Up (slot 0) or down (slot 8) moves the selection among `count` entries by one, when the
// lock is open (sound 98, lock). Without wrap it stops at the first and last entries; with
// wrap it runs round, and a selection outside 0..count-1 is brought back into it.
void StepSelection(int& selected, int count, bool wrap);

// --- Buttons ---
// A text button: text written from x, centred on y, with "> " in front when selected is 1;
// nothing when selected is neither 0 nor 1. Returns 1 while a held pointer lies on the
// written text, within (height - 8) / 2 above and below y.
int TBut(float x, float y, const String& text, int selected, int height);
// A picture button for image slots 1..99, drawn at (x, y) with the current style; returns 1
// while a held pointer lies on it (the image's width, scaled by the style size, on both sides).
// Any other slot draws nothing and returns 0.
int Button(int slot, float x, float y, int frame);

// --- Menu state ---
// Sets the screen mode and, when type >= 0, the difficulty.
int Goto(int mode, int type);
// Whether the main menu offers the "Name - " entry.
int AllowName(int flag);
// Whether the main menu offers the "Quit" entry.
int ShowQuitButton(int flag);

// --- Backdrop ---
// The moving backdrop of the options and name entry screens: the clear colour drifts round
// the colour wheel, and faint tiles (image slot 81, frame 48) drift right and up by one virtual
// pixel every 64 ms. Leaves the style reset.
int TileBackdrop();

}  // namespace zolt
