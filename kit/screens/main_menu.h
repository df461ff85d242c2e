// main_menu.h: the title screen's menus: the main menu's entry column and the difficulty list
// menu, built on the buttons and press rules of kit/menu.h.
#pragma once

#include <span>

#include "host/zu_string.h"

namespace zolt {

// --- Menus ---
// The vertical list menu of the difficulties, with the back icon at the top left. Returns the
// number (from 1) of the entry chosen in this update, or -1.
int Menu_Basic(std::span<const String> items);
// The main menu's entry column with the name entry ("Start Game", "Name - ", "Options",
// "Credits", "Quit"): chooses the difficulty menu, name entry, options, credits, or quits.
int Menu_A_Plus();
// The same column without the name entry, for games that do not allow names.
int Menu_A();

}  // namespace zolt
