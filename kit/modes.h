// modes.h: the kit's screen and game mode codes and the menu state shared between screens.
#pragma once

#include <array>

namespace zolt {

inline int ZOLT_GameMode = 0;   // 0 main menu, 1 leaving a game, 10 play, 11 starting a game
inline int ZOLT_OptCred = 0;    // overlay: 0 none, 1 options, 2 credits, 3 name entry
inline int ZOLT_Loader = 1;     // loading step; 0 once loading is over
inline int ZOLT_GameType = 0;   // 1 Easy, 2 Normal, 3 Hard
inline int ZOLT_EndofGame = 0;  // updates into the end-of-game sequence, 0 while none
inline int ZOLT_EndReason = 0;  // which words the end-of-game sequence shows
inline int ZOLT_Levels = 3;     // number of difficulties the menu offers
inline int ZOLT_AllowName = 0;  // 1: the menus offer name entry
inline int ZOLT_GameNum = 0;    // the kit's number of this game (527)

// Menu state shared by the menus, the in-game overlay and the frame cycle.
inline std::array<int, 100> ZOLT_MenuPos{};

// Puts every global above back to its start-up value (see ResetKit in kit/reset.h).
inline void ResetModeGlobals() {
  ZOLT_GameMode = ZOLT_OptCred = ZOLT_GameType = ZOLT_EndofGame = ZOLT_EndReason = 0;
  ZOLT_Loader = 1;
  ZOLT_Levels = 3;
  ZOLT_AllowName = 0;
  ZOLT_GameNum = 0;
  ZOLT_MenuPos.fill(0);
}

}  // namespace zolt
